#include "Core/Runtime/Redaction.h"

#include <QList>

#include <algorithm>

namespace {

// A part of the text to replace.
struct Cut
{
    qsizetype start;
    qsizetype end;
    QString replacement;
};

struct Segment
{
    qsizetype start;
    qsizetype end;
};

bool isOneOf(QStringView name, std::initializer_list<const char16_t *> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(),
        [&](const char16_t *candidate) { return name.compare(candidate, Qt::CaseInsensitive) == 0; });
}

bool isSecretName(QStringView name)
{
    return isOneOf(name,
        { u"username", u"password", u"user", u"pass", u"pwd", u"token", u"auth", u"access_token", u"api_key", u"key" });
}

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlphanumeric(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A path separator: "/" or, in JSON written with escaped slashes, "\/".
qsizetype separatorLengthAt(QStringView text, qsizetype i)
{
    if (text[i] == u'/')
        return 1;
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'/')
        return 2;
    return 0;
}

// Where an address or a path ends in running text: blanks, line breaks, quotes and angle
// brackets, and a backslash that does not escape a slash.
bool endsToken(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isSpace() || c.unicode() < 0x20 || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'`')
        return true;
    return c == u'\\' && separatorLengthAt(text, i) == 0;
}

qsizetype tokenEnd(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && !endsToken(text, i))
        ++i;
    return i;
}

// Sentence punctuation right after an address is no part of it.
qsizetype withoutTrailingPunctuation(QStringView text, qsizetype from, qsizetype end)
{
    static constexpr QStringView punctuation = u".,;:!?)]}";
    while (end > from && punctuation.contains(text[end - 1]))
        --end;
    return end;
}

qsizetype queryOrFragmentStart(QStringView text, qsizetype from, qsizetype end)
{
    qsizetype i = from;
    while (i < end && text[i] != u'?' && text[i] != u'#')
        ++i;
    return i;
}

// The segments of a path that begins with a separator.
QList<Segment> pathSegments(QStringView text, qsizetype from, qsizetype end)
{
    QList<Segment> segments;
    qsizetype i = from;
    while (i < end) {
        const qsizetype length = separatorLengthAt(text, i);
        if (length == 0)
            break;
        qsizetype stop = i + length;
        while (stop < end && separatorLengthAt(text, stop) == 0)
            ++stop;
        segments.append({ i + length, stop });
        i = stop;
    }
    return segments;
}

QStringView segmentText(QStringView text, Segment segment)
{
    return text.sliced(segment.start, segment.end - segment.start);
}

// A stream file of the short live form: digits with an optional extension ("123", "123.ts").
bool isStreamFile(QStringView segment)
{
    qsizetype i = 0;
    while (i < segment.size() && isAsciiDigit(segment[i]))
        ++i;
    if (i == 0)
        return false;
    if (i == segment.size())
        return true;
    if (segment[i] != u'.' || i + 1 == segment.size())
        return false;
    return std::all_of(segment.begin() + i + 1, segment.end(), isAsciiAlphanumeric);
}

void cutSegment(Segment segment, QList<Cut> &cuts)
{
    if (segment.end > segment.start)
        cuts.append({ segment.start, segment.end, Redaction::mask() });
}

// Portal stream paths carry user name and password as the two segments after the kind
// ("/live/<user>/<pass>/<id>.ts", "/timeshift/<user>/<pass>/<minutes>/<start>/<id>.ts"); the
// short live form has them as the first two of exactly three segments.
void redactPath(QStringView text, const QList<Segment> &segments, bool shortFormAllowed, QList<Cut> &cuts)
{
    if (segments.size() >= 4
        && isOneOf(segmentText(text, segments[0]), { u"live", u"movie", u"series", u"timeshift" })) {
        cutSegment(segments[1], cuts);
        cutSegment(segments[2], cuts);
    } else if (shortFormAllowed && segments.size() == 3 && isStreamFile(segmentText(text, segments[2]))) {
        cutSegment(segments[0], cuts);
        cutSegment(segments[1], cuts);
    }
}

void redactAddresses(QStringView text, QList<Cut> &cuts)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u':')
            continue;
        const QStringView rest = text.sliced(i + 1);
        const qsizetype markerLength = rest.startsWith(u"//") ? 3 : rest.startsWith(u"\\/\\/") ? 5 : 0;
        if (markerLength == 0)
            continue;

        const qsizetype authorityStart = i + markerLength;
        const qsizetype end = withoutTrailingPunctuation(text, authorityStart, tokenEnd(text, authorityStart));
        qsizetype authorityEnd = authorityStart;
        while (authorityEnd < end && text[authorityEnd] != u'?' && text[authorityEnd] != u'#'
            && separatorLengthAt(text, authorityEnd) == 0)
            ++authorityEnd;

        // The last "@" ends the user information: passwords sometimes hold an unencoded one.
        const QStringView authority = text.sliced(authorityStart, authorityEnd - authorityStart);
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at > 0) {
            const bool hasPassword = authority.first(at).contains(u':');
            cuts.append({ authorityStart, authorityStart + at,
                hasPassword ? Redaction::mask() + u':' + Redaction::mask() : Redaction::mask() });
        }

        const qsizetype pathEnd = queryOrFragmentStart(text, authorityEnd, end);
        redactPath(text, pathSegments(text, authorityEnd, pathEnd), true, cuts);
    }
}

// Request lines and player logs also quote portal paths without scheme and host.
void redactBarePaths(QStringView text, QList<Cut> &cuts)
{
    static constexpr QStringView boundaries = u"\"'`=(<[,;";
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (separatorLengthAt(text, i) == 0)
            continue;
        if (i > 0 && !text[i - 1].isSpace() && !boundaries.contains(text[i - 1]))
            continue;
        const qsizetype end = withoutTrailingPunctuation(text, i, tokenEnd(text, i));
        redactPath(text, pathSegments(text, i, queryOrFragmentStart(text, i, end)), false, cuts);
    }
}

bool endsParameterValue(QStringView text, qsizetype i)
{
    static constexpr QStringView terminators = u"&#\"'<>";
    const QChar c = text[i];
    if (c.isSpace() || c.unicode() < 0x20 || terminators.contains(c))
        return true;
    // An escaped quote closes the JSON string the parameter sits in.
    return c == u'\\' && i + 1 < text.size() && text[i + 1] == u'"';
}

// name=value, in a query or anywhere else in the text.
void redactParameters(QStringView text, QList<Cut> &cuts)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'=')
            continue;
        qsizetype nameStart = i;
        while (nameStart > 0 && isNameCharacter(text[nameStart - 1]))
            --nameStart;
        if (!isSecretName(text.sliced(nameStart, i - nameStart)))
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && !endsParameterValue(text, end))
            ++end;
        if (end > i + 1)
            cuts.append({ i + 1, end, Redaction::mask() });
    }
}

qsizetype skipBlanks(QStringView text, qsizetype i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// "name": "value" or "name": 123, also as \"name\": \"value\" inside a JSON string.
void redactJsonMembers(QStringView text, QList<Cut> &cuts)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u':')
            continue;
        qsizetype closingQuote = i;
        while (closingQuote > 0 && text[closingQuote - 1].isSpace())
            --closingQuote;
        if (closingQuote == 0 || text[--closingQuote] != u'"')
            continue;
        const bool escaped = closingQuote > 0 && text[closingQuote - 1] == u'\\';
        const qsizetype nameEnd = escaped ? closingQuote - 1 : closingQuote;
        qsizetype nameStart = nameEnd;
        while (nameStart > 0 && isNameCharacter(text[nameStart - 1]))
            --nameStart;
        const bool opened = nameStart > 0 && text[nameStart - 1] == u'"'
            && (!escaped || (nameStart > 1 && text[nameStart - 2] == u'\\'));
        if (!opened || !isSecretName(text.sliced(nameStart, nameEnd - nameStart)))
            continue;

        const qsizetype valueAt = skipBlanks(text, i + 1);
        qsizetype start = -1;
        qsizetype end = -1;
        if (escaped && text.sliced(valueAt).startsWith(u"\\\"")) {
            start = valueAt + 2;
            end = text.indexOf(u"\\\"", start);
            if (end < 0)
                end = text.size();
        } else if (!escaped && valueAt < text.size() && text[valueAt] == u'"') {
            start = valueAt + 1;
            end = start;
            while (end < text.size() && text[end] != u'"')
                end += text[end] == u'\\' ? 2 : 1;
            end = std::min(end, text.size());
        } else if (valueAt < text.size() && (isAsciiDigit(text[valueAt]) || text[valueAt] == u'-')) {
            start = valueAt;
            end = start;
            while (end < text.size() && (isAsciiDigit(text[end]) || QStringView(u".eE+-").contains(text[end])))
                ++end;
        }
        if (start >= 0 && end > start)
            cuts.append({ start, end, Redaction::mask() });
    }
}

} // namespace

QString Redaction::mask()
{
    return QStringLiteral("***");
}

QString Redaction::redact(QStringView text)
{
    QList<Cut> cuts;
    redactAddresses(text, cuts);
    redactBarePaths(text, cuts);
    redactParameters(text, cuts);
    redactJsonMembers(text, cuts);
    if (cuts.isEmpty())
        return text.toString();

    std::sort(cuts.begin(), cuts.end(),
        [](const Cut &a, const Cut &b) { return a.start < b.start || (a.start == b.start && a.end > b.end); });
    // Overlapping cuts (a JSON value holding an address, say) become one.
    QList<Cut> merged;
    for (const Cut &cut : std::as_const(cuts)) {
        if (!merged.isEmpty() && cut.start < merged.last().end) {
            Cut &last = merged.last();
            if (cut.start != last.start || cut.end != last.end)
                last.replacement = mask();
            last.end = std::max(last.end, cut.end);
        } else {
            merged.append(cut);
        }
    }

    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    for (const Cut &cut : std::as_const(merged)) {
        result.append(text.sliced(position, cut.start - position));
        result.append(cut.replacement);
        position = cut.end;
    }
    result.append(text.sliced(position));
    return result;
}
