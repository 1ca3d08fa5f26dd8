#include "Network/M3U/M3UMediaClassifier.h"

#include "Core/Runtime/Text.h"
#include "Network/M3U/M3UText.h"

#include <algorithm>
#include <array>

namespace {

bool containsLowered(QStringView lowered, QStringView needle)
{
    return lowered.contains(needle);
}

// Whether the path holds nothing but ASCII and no "%", so that decoding and lower-casing could
// change nothing that the tests here look at besides the letter case of ASCII letters.
bool isPlainAscii(QStringView path)
{
    for (const QChar c : path) {
        if (c.unicode() >= 0x80 || c.unicode() == u'%')
            return false;
    }
    return true;
}

bool isVODExtension(QStringView lowered)
{
    for (const QStringView extension : M3UMediaClassifier::kVODExtensions) {
        if (lowered == extension)
            return true;
    }
    return false;
}

bool isVODExtensionAscii(QStringView ascii)
{
    for (const QStringView extension : M3UMediaClassifier::kVODExtensions) {
        if (M3UText::equalsLowered(ascii, extension))
            return true;
    }
    return false;
}

// The text after the last full stop of the path's last component, empty when there is none.
QStringView extensionOf(QStringView path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    const QStringView trimmed = path.first(end);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QStringView component = trimmed.sliced(slash + 1);
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : component.sliced(dot + 1);
}

std::optional<int> decimal(QStringView text)
{
    const auto value = Text::strictInteger(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// The episode pattern, matched by hand. The expression engine backtracks over every run of
// separators once per place the show could end, which costs time quadratic in the name's length
// and, past the engine's match limit, reports no match at all. Here the name is read forwards
// once and nothing is tried twice, and the match is the one the expression finds: the shortest
// show, then the greedy choices the expression makes, in its order. Spans count UTF-16 units.
struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

struct EpisodeMatch
{
    Span show;
    Span season;
    Span number;
    std::optional<Span> title;
};

// The line terminators of the expression's newline convention: "." stops at them, "$" matches
// before one that ends the name.
bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// "\s" with Unicode properties: horizontal and vertical space and every separator category.
bool isSpace(char32_t c)
{
    switch (c) {
    case 0x09:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        break;
    }
    if ((c >= 0x2000 && c <= 0x200A) || isLineBreak(c))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// Before the marker and before the title the colon separates too; between season and E not.
// Every separator lies in the Basic Multilingual Plane, so one UTF-16 unit tells.
bool isSeparator(QChar unit, bool withColon)
{
    const char16_t c = unit.unicode();
    return c == u'.' || c == u'_' || c == u'-' || (withColon && c == u':') || (!unit.isSurrogate() && isSpace(c));
}

class EpisodeMatcher
{
public:
    explicit EpisodeMatcher(QStringView name)
        : m_name(name)
        , m_size(name.size())
    {
        for (qsizetype at = 0; at < m_size && m_valid; ++at) {
            if (name[at].isHighSurrogate() && at + 1 < m_size && name[at + 1].isLowSurrogate())
                ++at;
            else
                m_valid = !name[at].isSurrogate();
        }
        // "$" matches before a last CR LF or line terminator; "(.*)" reaches it only when no
        // other line terminator lies on the way.
        if (m_size >= 2 && name[m_size - 2] == u'\r' && name[m_size - 1] == u'\n')
            m_finalBreak = m_size - 2;
        else if (m_size >= 1 && isLineBreak(name[m_size - 1].unicode()))
            m_finalBreak = m_size - 1;
        for (qsizetype at = m_finalBreak - 1; at >= 0; --at) {
            if (isLineBreak(name[at].unicode())) {
                m_lastInnerBreak = at;
                break;
            }
        }
    }

    std::optional<EpisodeMatch> find() const
    {
        // The expression engine refuses text that is not valid UTF-16 as a whole.
        if (!m_valid)
            return std::nullopt;
        // "^(.*?)[\s._\-:]*": the show grows one character at a time, never over a line
        // terminator. The separators after it are given back only to a marker, and no marker
        // starts with one, so a marker is looked for at the end of the separators alone, and
        // every show that ends within the same separators finds the same marker.
        qsizetype markerStart = -1;
        qsizetype triedMarker = -1;
        for (qsizetype showEnd = 0;;) {
            if (showEnd > markerStart)
                markerStart = separatorsEnd(showEnd, true);
            if (markerStart != triedMarker) {
                triedMarker = markerStart;
                if (std::optional<EpisodeMatch> match = markerAt(markerStart)) {
                    match->show = Span { 0, showEnd };
                    return match;
                }
            }
            if (showEnd == m_size || isLineBreak(m_name[showEnd].unicode()))
                return std::nullopt;
            showEnd += pointSize(showEnd);
        }
    }

private:
    // Digits taken greedily, longest first, and given back one by one.
    struct DigitEnds
    {
        std::array<qsizetype, 3> ends {};
        int count = 0;
    };

    qsizetype pointSize(qsizetype at) const
    {
        return m_name[at].isHighSurrogate() && at + 1 < m_size && m_name[at + 1].isLowSurrogate() ? 2 : 1;
    }

    // "\d" with Unicode properties, which holds digits outside the Basic Multilingual Plane too.
    DigitEnds digitsAt(qsizetype at, int most) const
    {
        DigitEnds digits;
        while (digits.count < most && at < m_size) {
            const qsizetype size = pointSize(at);
            const char32_t c = size == 2 ? QChar::surrogateToUcs4(m_name[at], m_name[at + 1]) : m_name[at].unicode();
            if (QChar::category(c) != QChar::Number_DecimalDigit)
                break;
            at += size;
            digits.ends[digits.count++] = at;
        }
        return digits;
    }

    qsizetype separatorsEnd(qsizetype at, bool withColon) const
    {
        while (at < m_size && isSeparator(m_name[at], withColon))
            ++at;
        return at;
    }

    bool isAt(qsizetype at, char16_t lower, char16_t upper) const
    {
        return at < m_size && (m_name[at] == lower || m_name[at] == upper);
    }

    // "$": the end, or before a last line terminator (CR LF counts as one).
    bool endsName(qsizetype at) const
    {
        return at == m_size || at == m_finalBreak || (at == m_size - 1 && isLineBreak(m_name[at].unicode()));
    }

    // "[Ss](\d{1,2})[\s._\-]*[Ee](\d{1,3})|(\d{1,2})[xX](\d{1,3})".
    std::optional<EpisodeMatch> markerAt(qsizetype at) const
    {
        if (isAt(at, u's', u'S')) {
            const DigitEnds season = digitsAt(at + 1, 2);
            for (int count = season.count; count >= 1; --count) {
                // Separators given back never are an E.
                const qsizetype e = separatorsEnd(season.ends[count - 1], false);
                if (!isAt(e, u'e', u'E'))
                    continue;
                if (auto match = numberAndTitle(Span { at + 1, season.ends[count - 1] }, e + 1))
                    return match;
            }
            return std::nullopt;
        }
        const DigitEnds season = digitsAt(at, 2);
        for (int count = season.count; count >= 1; --count) {
            const qsizetype x = season.ends[count - 1];
            if (!isAt(x, u'x', u'X'))
                continue;
            if (auto match = numberAndTitle(Span { at, x }, x + 1))
                return match;
        }
        return std::nullopt;
    }

    // "(\d{1,3})(?:[\s._\-:]+(.*))?$": the title is tried first. Its start would move back
    // into the separators before it until "(.*)$" holds, but "(.*)" always runs to the next line
    // terminator, so it holds from the end of the separators or from nowhere.
    std::optional<EpisodeMatch> numberAndTitle(Span season, qsizetype numberStart) const
    {
        const DigitEnds number = digitsAt(numberStart, 3);
        for (int count = number.count; count >= 1; --count) {
            const qsizetype numberEnd = number.ends[count - 1];
            const qsizetype titleStart = separatorsEnd(numberEnd, true);
            EpisodeMatch match { {}, season, Span { numberStart, numberEnd }, std::nullopt };
            if (titleStart > numberEnd && titleStart > m_lastInnerBreak) {
                match.title = Span { titleStart, std::max(titleStart, m_finalBreak) };
                return match;
            }
            if (endsName(numberEnd))
                return match;
        }
        return std::nullopt;
    }

    QStringView m_name;
    qsizetype m_size = 0;
    bool m_valid = true;
    // Where the last line terminator that "$" may stand before starts; the size without one.
    qsizetype m_finalBreak = m_size;
    qsizetype m_lastInnerBreak = -1;
};

} // namespace

const QSet<QString> &M3UMediaClassifier::vodExtensions()
{
    static const QSet<QString> set = [] {
        QSet<QString> extensions;
        for (const QStringView extension : kVODExtensions)
            extensions.insert(extension.toString());
        return extensions;
    }();
    return set;
}

const QRegularExpression &M3UMediaClassifier::episodePattern()
{
    // Read as the platform engine the pattern was written for reads it: \d and \s take every
    // Unicode digit and space, and "." stops at every line terminator, not at LF alone.
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(
            QStringLiteral("(*ANY)") + kEpisodePattern.toString(), QRegularExpression::UseUnicodePropertiesOption);
        if (!compiled.isValid())
            qFatal("the episode pattern does not compile");
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

M3UMediaClassifier::AddressTraits M3UMediaClassifier::addressTraits(const Url &url)
{
    AddressTraits traits;
    const QStringView path = url.pathView();
    if (isPlainAscii(path)) {
        // Both markers start at a slash; only those positions need a look.
        const QStringView view = path;
        for (qsizetype at = view.indexOf(u'/'); at >= 0; at = view.indexOf(u'/', at + 1)) {
            const QStringView rest = view.sliced(at);
            if (!traits.seriesPath && rest.size() >= 8 && M3UText::equalsLowered(rest.first(8), u"/series/"))
                traits.seriesPath = true;
            if (!traits.moviePath && rest.size() >= 7 && M3UText::equalsLowered(rest.first(7), u"/movie/"))
                traits.moviePath = true;
        }
        traits.videoFile = isVODExtensionAscii(extensionOf(path));
        return traits;
    }
    const QString lowered = url.decodedPath().toLower();
    traits.seriesPath = containsLowered(lowered, u"/series/");
    traits.moviePath = containsLowered(lowered, u"/movie/");
    traits.videoFile = isVODExtension(extensionOf(lowered));
    return traits;
}

QString M3UMediaClassifier::pathExtension(const Url &url)
{
    return extensionOf(url.decodedPath()).toString();
}

M3UMediaClassifier::Kind M3UMediaClassifier::classify(const PlaylistEntry &entry)
{
    const AddressTraits traits = addressTraits(entry.url);
    if (!traits.looksLikeVOD())
        return Live();
    if (auto episode = parseEpisode(entry.name))
        return std::move(*episode);
    if (traits.seriesPath)
        return Live();
    return Movie();
}

bool M3UMediaClassifier::isLive(const PlaylistEntry &entry)
{
    const AddressTraits traits = addressTraits(entry.url);
    if (!traits.looksLikeVOD())
        return true;
    if (!traits.seriesPath)
        return false;
    return !parseEpisode(entry.name);
}

std::optional<M3UMediaClassifier::Episode> M3UMediaClassifier::parseEpisode(const QString &name)
{
    const std::optional<EpisodeMatch> match = EpisodeMatcher(name).find();
    if (!match)
        return std::nullopt;
    const QStringView text = name;
    const auto captured = [&](Span span) { return text.sliced(span.begin, span.end - span.begin); };
    const QStringView show = M3UText::trimmedWhitespaceAndNewlines(captured(match->show));
    if (show.isEmpty())
        return std::nullopt;
    const auto season = decimal(captured(match->season));
    const auto number = decimal(captured(match->number));
    if (!season || !number)
        return std::nullopt;
    std::optional<QString> title;
    if (match->title) {
        const QStringView trimmed = M3UText::trimmedWhitespaceAndNewlines(captured(*match->title));
        if (!trimmed.isEmpty())
            title = trimmed.toString();
    }
    return Episode { show.toString(), *season, *number, std::move(title) };
}
