/*
 * Splits address text into components by position, and builds, decodes and re-encodes such text.
 * Url::parse does the splitting: it checks the text once and records a position and length for
 * each component it finds, and the accessors then cut their answers out of the stored text. The
 * factories and the with... methods don't edit a Url in place; they write new text and send it
 * through fromComponents, which parses it again and compares the result. The character tests at
 * the top decide what encodeWith may leave alone, while the UTF-8 helpers let percentDecode turn
 * escapes back into characters.
 */
#include "Core/Runtime/Url.h"

#include <QHashFunctions>

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The caller must have checked the character with isHexDigit: anything that is not a digit or a
// lower-case letter falls through to the upper-case formula. For example, "b" gives 11 and "F"
// gives 15.
int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

bool isUnreserved(char16_t c)
{
    return isAsciiLetter(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelimiter(char16_t c)
{
    switch (c) {
    case u'!':
    case u'$':
    case u'&':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u';':
    case u'=':
        return true;
    default:
        return false;
    }
}

// "/" is included, so a whole path can be encoded in one call without losing its separators. "?"
// and "#" are left out because either would end the path when the text is parsed again.
bool isPathCharacter(char16_t c)
{
    return isUnreserved(c) || isSubDelimiter(c) || c == u':' || c == u'@' || c == u'/';
}

// Used for the fragment as well as the query. "#" is not in the set, so toQUrl() encodes a "#"
// inside a fragment.
bool isQueryCharacter(char16_t c)
{
    return isPathCharacter(c) || c == u'?';
}

bool isUserInfoCharacter(char16_t c)
{
    return isUnreserved(c) || isSubDelimiter(c) || c == u':';
}

// Unlike the user info set this has no ":", which would start the port.
bool isRegisteredNameCharacter(char16_t c)
{
    return isUnreserved(c) || isSubDelimiter(c);
}

// Both digits must lie inside the text, so a "%" among the last two characters is never an escape.
// Callers may pass a position at or past the end and get false; the run loop in percentDecode
// relies on that.
bool isEscapeAt(QStringView text, qsizetype at)
{
    return at + 2 < text.size() && text.at(at).unicode() == u'%' && isHexDigit(text.at(at + 1).unicode())
        && isHexDigit(text.at(at + 2).unicode());
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The high four bits come first: 0xE9 is written as "%E9".
void appendEscapedByte(QString &out, uchar byte)
{
    out.append(QLatin1Char('%'));
    out.append(QLatin1Char(kHexDigits[byte >> 4]));
    out.append(QLatin1Char(kHexDigits[byte & 0xF]));
}

// Reads one code point at `at`; a lone surrogate reads as U+FFFD.
char32_t codePointAt(QStringView text, qsizetype &at)
{
    // `at` moves past what was read, by two units for a surrogate pair and by one otherwise, so
    // the loop in encodeWith always advances.
    const char16_t unit = text.at(at).unicode();
    ++at;
    if (QChar::isHighSurrogate(unit)) {
        if (at < text.size() && QChar::isLowSurrogate(text.at(at).unicode())) {
            const char16_t low = text.at(at).unicode();
            ++at;
            return QChar::surrogateToUcs4(unit, low);
        }
        // Only the unpaired high surrogate has been consumed here. The unit after it is left for
        // the next call, so an ordinary character that follows is not lost.
        return 0xFFFD;
    }
    if (QChar::isLowSurrogate(unit))
        return 0xFFFD;
    return unit;
}

// Writes the UTF-8 form of the code point, one escape per byte. For U+20AC the three-byte branch
// gives 0xE0|0x2, 0x80|0x02 and 0x80|0x2C, so the output is "%E2%82%AC". Surrogates must not be
// passed in; codePointAt has already replaced unpaired ones with U+FFFD.
void appendEscapedCodePoint(QString &out, char32_t cp)
{
    uchar bytes[4];
    int count = 0;
    if (cp < 0x80) {
        bytes[count++] = uchar(cp);
    } else if (cp < 0x800) {
        bytes[count++] = uchar(0xC0 | (cp >> 6));
        bytes[count++] = uchar(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        bytes[count++] = uchar(0xE0 | (cp >> 12));
        bytes[count++] = uchar(0x80 | ((cp >> 6) & 0x3F));
        bytes[count++] = uchar(0x80 | (cp & 0x3F));
    } else {
        bytes[count++] = uchar(0xF0 | (cp >> 18));
        bytes[count++] = uchar(0x80 | ((cp >> 12) & 0x3F));
        bytes[count++] = uchar(0x80 | ((cp >> 6) & 0x3F));
        bytes[count++] = uchar(0x80 | (cp & 0x3F));
    }
    for (int i = 0; i < count; ++i)
        appendEscapedByte(out, bytes[i]);
}

// Percent-encodes every character outside `allowed`. With keepEscapes, a "%" that starts a
// valid escape is copied with its two digits; any other "%" is encoded as %25.
template <typename Allowed> QString encodeWith(QStringView text, Allowed allowed, bool keepEscapes)
{
    QString out;
    // A lower bound only: each encoded byte takes three characters, so the text may still grow
    // beyond it.
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const char16_t unit = text.at(at).unicode();
        // This test has to come before the others, since they would encode the "%". With
        // keepEscapes "a%20b c%" becomes "a%20b%20c%25"; without it the "%20" would become
        // "%2520", which decodes back to the literal text "%20".
        if (keepEscapes && isEscapeAt(text, at)) {
            out.append(text.mid(at, 3));
            at += 3;
        } else if (unit < 0x80 && unit != u'%' && allowed(unit)) {
            out.append(QChar(unit));
            ++at;
        } else {
            appendEscapedCodePoint(out, codePointAt(text, at));
        }
    }
    return out;
}

bool isContinuationByte(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts at bytes[at], or 0.
int utf8SequenceLength(const QByteArray &bytes, qsizetype at)
{
    // The conversion to uchar matters: char may be signed, and bytes from 0x80 up would then
    // compare as negative numbers.
    const auto byte = [&](qsizetype i) { return uchar(bytes.at(i)); };
    const uchar lead = byte(at);
    const qsizetype left = bytes.size() - at;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    // Leads from 0x80 to 0xC1 reach the final return and give 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && isContinuationByte(byte(at + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3)
            return 0;
        const uchar second = byte(at + 1);
        // The narrower limits on the second byte reject overlong forms after 0xE0 (values below
        // U+0800) and the surrogates U+D800 to U+DFFF after 0xED.
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return second >= low && second <= high && isContinuationByte(byte(at + 2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4)
            return 0;
        const uchar second = byte(at + 1);
        // After 0xF0 a second byte below 0x90 would be an overlong form of a value under U+10000;
        // after 0xF4 one above 0x8F would exceed U+10FFFF.
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return second >= low && second <= high && isContinuationByte(byte(at + 2)) && isContinuationByte(byte(at + 3))
            ? 4
            : 0;
    }
    return 0;
}

// The code point of the valid UTF-8 sequence of the given length at bytes[at]. Decoded here
// because QString::fromUtf8 drops a byte-order mark at the start of what it decodes, and every
// sequence is decoded on its own.
char32_t utf8CodePoint(const QByteArray &bytes, qsizetype at, int length)
{
    const auto byte = [&](qsizetype i) { return char32_t(uchar(bytes.at(at + i))); };
    // The length must come from utf8SequenceLength for the same position, because nothing is
    // checked again here. The masks strip the marker bits: C3 A9 gives 0x03 << 6 | 0x29, which is
    // U+00E9.
    switch (length) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

bool isValidScheme(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text.at(0).unicode()))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isAsciiLetter(u) && !isDigit(u) && u != u'+' && u != u'-' && u != u'.')
            return false;
    }
    return true;
}

bool isDecimalOctet(QStringView text)
{
    // The limit of three digits keeps the sum at 999 or less, so it cannot overflow. A leading
    // zero is refused, so "0" passes but "08" does not.
    if (text.isEmpty() || text.size() > 3 || (text.size() > 1 && text.at(0) == u'0'))
        return false;
    int value = 0;
    for (const QChar c : text) {
        if (!isDigit(c.unicode()))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 255;
}

bool isIPv4Address(QStringView text)
{
    const auto parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const auto part : parts) {
        if (!isDecimalOctet(part))
            return false;
    }
    return true;
}

bool isHex16(QStringView text)
{
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (const QChar c : text) {
        if (!isHexDigit(c.unicode()))
            return false;
    }
    return true;
}

// Counts the 16-bit groups of a ":"-separated run; the last group may be a dotted IPv4
// address (two groups) when allowIPv4Tail. -1 when a group is malformed.
int countGroups(QStringView run, bool allowIPv4Tail)
{
    // An empty run is what stands on either side of a "::" at the edge of an address. Without this
    // test, split would return one empty piece and the run would count as malformed.
    if (run.isEmpty())
        return 0;
    const auto groups = run.split(u':');
    int count = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const bool last = i == groups.size() - 1;
        if (isHex16(groups.at(i)))
            count += 1;
        else if (last && allowIPv4Tail && isIPv4Address(groups.at(i)))
            count += 2;
        else
            return -1;
    }
    return count;
}

// Without "::" exactly eight groups are needed. With it, the groups on both sides are counted
// separately, and the "::" stands for the zero groups left out: "a:b::c" has 2 + 1 groups, so it
// stands for five.
bool isIPv6Address(QStringView text)
{
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0)
        return countGroups(text, true) == 8;
    const QStringView head = text.left(gap);
    const QStringView tail = text.mid(gap + 2);
    if (tail.contains(u"::"))
        return false;
    // A dotted IPv4 part may only end the whole address, so it is allowed in the tail but not
    // before the "::".
    const int headCount = countGroups(head, false);
    const int tailCount = countGroups(tail, true);
    // At most seven, because the "::" must stand for at least one group. The tests for -1 come
    // first, so that a malformed side cannot lower the sum and pass.
    return headCount >= 0 && tailCount >= 0 && headCount + tailCount <= 7;
}

// The text between the brackets of an IP literal: IPv6 with an optional "%25" zone (RFC 6874)
// or IPvFuture.
bool isIPLiteral(QStringView text)
{
    if (!text.isEmpty() && (text.at(0) == u'v' || text.at(0) == u'V')) {
        const qsizetype dot = text.indexOf(u'.');
        // A dot position below 2 covers both a missing dot (-1) and a version without digits
        // ("v."). The second test refuses a literal with nothing after the dot.
        if (dot < 2 || dot == text.size() - 1)
            return false;
        for (const QChar c : text.mid(1, dot - 1)) {
            if (!isHexDigit(c.unicode()))
                return false;
        }
        for (const QChar c : text.mid(dot + 1)) {
            if (!isUserInfoCharacter(c.unicode()))
                return false;
        }
        return true;
    }
    const qsizetype zone = text.indexOf(u"%25");
    if (zone < 0)
        return isIPv6Address(text);
    // Skips the three characters of "%25" itself. What follows may hold unreserved characters and
    // complete escapes, and must not be empty.
    const QStringView zoneID = text.mid(zone + 3);
    if (zoneID.isEmpty())
        return false;
    for (qsizetype at = 0; at < zoneID.size();) {
        if (isEscapeAt(zoneID, at)) {
            at += 3;
        } else if (isUnreserved(zoneID.at(at).unicode())) {
            ++at;
        } else {
            return false;
        }
    }
    return isIPv6Address(text.left(zone));
}

// Every playlist line and guide icon passes through here: a plain loop over the few delimiter
// characters, because QStringView::contains per character dominated the parsers' profiles.
qsizetype indexOfAny(QStringView text, qsizetype from, qsizetype end, QStringView characters)
{
    const char16_t *data = text.utf16();
    const char16_t *set = characters.utf16();
    const qsizetype setSize = characters.size();
    for (qsizetype at = from; at < end; ++at) {
        const char16_t c = data[at];
        for (qsizetype i = 0; i < setSize; ++i) {
            if (set[i] == c)
                return at;
        }
    }
    return end;
}

} // namespace

std::optional<Url> Url::parse(const QString &text)
{
    // An empty text names nothing: sources write "" for "no logo" or "no icon", and a record
    // reader must not take it for an address.
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }

    Url url;
    url.m_text = text;
    const qsizetype end = text.size();
    qsizetype at = 0;

    // Whichever delimiter comes first decides: in "a/b:c" the "/" precedes the ":", so the text
    // has no scheme and the ":" belongs to the path.
    const qsizetype firstDelimiter = indexOfAny(text, 0, end, u":/?#");
    if (firstDelimiter < end && text.at(firstDelimiter) == u':') {
        if (!isValidScheme(QStringView(text).left(firstDelimiter)))
            return std::nullopt;
        url.m_scheme = { 0, firstDelimiter };
        at = firstDelimiter + 1;
    }

    if (QStringView(text).mid(at).startsWith(u"//")) {
        const qsizetype authorityStart = at + 2;
        const qsizetype authorityEnd = indexOfAny(text, authorityStart, end, u"/?#");
        qsizetype hostStart = authorityStart;
        // The search stops at the end of the authority, so an "@" in the path or query is not
        // taken for the end of the user info. For "u:p@q@h" the user info is "u:p@q" and the host
        // "h".
        const qsizetype atSign = QStringView(text).left(authorityEnd).lastIndexOf(u'@');
        if (atSign >= authorityStart) {
            url.m_userInfo = { authorityStart, atSign - authorityStart };
            hostStart = atSign + 1;
        }
        qsizetype portSeparator = -1;
        if (hostStart < authorityEnd && text.at(hostStart) == u'[') {
            // A bracketed host is handled apart because its own colons must not be read as the
            // start of a port.
            const qsizetype close = QStringView(text).left(authorityEnd).indexOf(u']', hostStart);
            if (close < 0 || !isIPLiteral(QStringView(text).mid(hostStart + 1, close - hostStart - 1)))
                return std::nullopt;
            // The span includes both brackets, so host() returns them and toQUrl() can recognise a
            // literal by its first character.
            url.m_host = { hostStart, close + 1 - hostStart };
            if (close + 1 < authorityEnd) {
                if (text.at(close + 1) != u':')
                    return std::nullopt;
                portSeparator = close + 1;
            }
        } else {
            // The host ends at the first ":". A second one, as in "h:8:9", lands in the port and
            // is refused by the digit check below.
            const qsizetype colon = indexOfAny(text, hostStart, authorityEnd, u":");
            if (indexOfAny(text, hostStart, colon, u"[]") < colon)
                return std::nullopt;
            url.m_host = { hostStart, colon - hostStart };
            if (colon < authorityEnd)
                portSeparator = colon;
        }
        if (portSeparator >= 0) {
            for (qsizetype i = portSeparator + 1; i < authorityEnd; ++i) {
                if (!isDigit(text.at(i).unicode()))
                    return std::nullopt;
            }
            // For "h:" the size is 0 but the position is set, which keeps an empty port distinct
            // from an absent one.
            url.m_port = { portSeparator + 1, authorityEnd - portSeparator - 1 };
        }
        at = authorityEnd;
    }

    const qsizetype pathEnd = indexOfAny(text, at, end, u"?#");
    // Set on every successful parse, possibly with size 0, which is why path() is not optional.
    url.m_path = { at, pathEnd - at };
    at = pathEnd;
    if (at < end && text.at(at) == u'?') {
        // Only "#" ends the query; a further "?" is part of it.
        const qsizetype queryEnd = indexOfAny(text, at + 1, end, u"#");
        url.m_query = { at + 1, queryEnd - at - 1 };
        at = queryEnd;
    }
    // If text is left over at this point, it starts with "#", since the path and query searches
    // stop nowhere else before the end.
    if (at < end)
        url.m_fragment = { at + 1, end - at - 1 };
    return url;
}

std::optional<Url> Url::fromComponents(const Components &components)
{
    QString text;
    if (components.scheme)
        text += *components.scheme + u':';
    if (components.host) {
        text += u"//";
        if (components.userInfo)
            text += *components.userInfo + u'@';
        text += *components.host;
        if (components.port)
            text += u':' + *components.port;
    } else if (components.userInfo || components.port) {
        // Without a host no "//" is written, so there is no place for a user info or a port.
        return std::nullopt;
    }
    text += components.path;
    if (components.query)
        text += u'?' + *components.query;
    if (components.fragment)
        text += u'#' + *components.fragment;
    auto url = parse(text);
    // The comparison catches text that parses but splits differently. A path "a?b" with no query
    // reads back as path "a" and query "b", so the result is none. A null and an empty QString
    // compare equal, so a null host passes as an empty one.
    if (!url || url->components() != components)
        return std::nullopt;
    return url;
}

std::optional<Url> Url::fromLocalFile(const QString &path)
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    Components components;
    components.scheme = QStringLiteral("file");
    components.host = QString();
    // Escapes are not kept, because a "%" in a file name is an ordinary character: "/50%20" is
    // written with "%2520" and decodes back to the same name.
    components.path = encodeWith(path, isPathCharacter, false);
    return fromComponents(components);
}

Url::Components Url::components() const
{
    return { scheme(), userInfo(), host(), port(), path(), query(), fragment() };
}

std::optional<QString> Url::user() const
{
    if (!m_userInfo.present())
        return std::nullopt;
    const QStringView info = QStringView(m_text).mid(m_userInfo.at, m_userInfo.size);
    const qsizetype colon = info.indexOf(u':');
    return (colon < 0 ? info : info.left(colon)).toString();
}

std::optional<QString> Url::password() const
{
    if (!m_userInfo.present())
        return std::nullopt;
    const QStringView info = QStringView(m_text).mid(m_userInfo.at, m_userInfo.size);
    const qsizetype colon = info.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    // Later colons stay in the password: "u:p:q" gives user "u" and password "p:q".
    return info.mid(colon + 1).toString();
}

std::optional<QString> Url::decodedHost() const
{
    if (!m_host.present())
        return std::nullopt;
    return percentDecode(QStringView(m_text).mid(m_host.at, m_host.size));
}

std::optional<int> Url::portNumber() const
{
    if (!m_port.present() || m_port.size == 0)
        return std::nullopt;
    int value = 0;
    for (const QChar c : QStringView(m_text).mid(m_port.at, m_port.size)) {
        // Subtracting "0" is enough because parse accepts only ASCII digits in the port.
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so a port text of any length ends the loop before the int can
        // overflow. Leading zeros do no harm: "08" gives 8.
        if (value > 65535)
            return std::nullopt;
    }
    return value;
}

QString Url::decodedPath() const
{
    return percentDecode(QStringView(m_text).mid(m_path.at, m_path.size));
}

QString Url::encodedPath() const
{
    return encodeWith(QStringView(m_text).mid(m_path.at, m_path.size), isPathCharacter, true);
}

bool Url::pathIsEncoded() const
{
    const QStringView path = pathView();
    for (qsizetype at = 0; at < path.size();) {
        // These tests mirror encodeWith as encodedPath() calls it, with isPathCharacter and
        // escapes kept. A change to one must be made to the other, or callers would read an
        // unencoded path as an encoded one.
        const char16_t unit = path.at(at).unicode();
        if (unit == u'%') {
            if (!isEscapeAt(path, at))
                return false;
            at += 3;
        } else if (unit < 0x80 && isPathCharacter(unit)) {
            ++at;
        } else {
            return false;
        }
    }
    return true;
}

QString Url::lastPathComponent() const
{
    // Decoding comes first, so an escaped slash ("%2F") also separates components here.
    const QString decoded = decodedPath();
    qsizetype end = decoded.size();
    while (end > 0 && decoded.at(end - 1) == u'/')
        --end;
    if (end == 0)
        return decoded.isEmpty() ? QString() : QStringLiteral("/");
    const qsizetype slash = QStringView(decoded).left(end).lastIndexOf(u'/');
    // For "/a/b//" the trailing slashes bring `end` down to 4 and the last slash before it is at
    // 2, so one character from position 3 is taken: "b". With no slash, lastIndexOf gives -1 and
    // the text is taken from position 0.
    return decoded.mid(slash + 1, end - slash - 1);
}

QList<Url::QueryItem> Url::queryItems() const
{
    QList<QueryItem> items;
    // An empty query must return early: split would give one empty piece, and with it an item with
    // an empty name.
    if (!m_query.present() || m_query.size == 0)
        return items;
    const QStringView query = QStringView(m_text).mid(m_query.at, m_query.size);
    for (const QStringView piece : query.split(u'&')) {
        // The split happens before decoding, so an escaped "&" or "=" inside a name or value does
        // not act as a separator.
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            items.append({ percentDecode(piece), std::nullopt });
        else
            items.append({ percentDecode(piece.left(equals)), percentDecode(piece.mid(equals + 1)) });
    }
    return items;
}

bool Url::isLocalFile() const
{
    // The scheme is stored with its original letter case, so "FILE:" has to match as well.
    return m_scheme.present()
        && QStringView(m_text).mid(m_scheme.at, m_scheme.size).compare(u"file", Qt::CaseInsensitive) == 0;
}

QString Url::toLocalFile() const
{
    return isLocalFile() ? decodedPath() : QString();
}

std::optional<Url> Url::withPath(const QString &encodedPath) const
{
    Components parts = components();
    parts.path = encodedPath;
    return fromComponents(parts);
}

std::optional<Url> Url::withQuery(const std::optional<QString> &encodedQuery) const
{
    Components parts = components();
    parts.query = encodedQuery;
    return fromComponents(parts);
}

std::optional<Url> Url::withDecodedPath(QStringView decodedPath) const
{
    return withPath(encodeWith(decodedPath, isPathCharacter, false));
}

QUrl Url::toQUrl() const
{
    QString text;
    if (m_scheme.present())
        text.append(QStringView(m_text).mid(m_scheme.at, m_scheme.size)).append(u':');
    if (m_host.present()) {
        text += u"//";
        if (m_userInfo.present())
            text += encodeWith(QStringView(m_text).mid(m_userInfo.at, m_userInfo.size), isUserInfoCharacter, true)
                + u'@';
        const QStringView host = QStringView(m_text).mid(m_host.at, m_host.size);
        // An IP literal is copied unchanged, since the host set would encode its brackets and
        // colons. parse has already limited it to ASCII.
        text += host.startsWith(u'[') ? host.toString() : encodeWith(host, isRegisteredNameCharacter, true);
        if (m_port.present())
            text.append(u':').append(QStringView(m_text).mid(m_port.at, m_port.size));
    }
    text += encodedPath();
    if (m_query.present())
        text += u'?' + encodeWith(QStringView(m_text).mid(m_query.at, m_query.size), isQueryCharacter, true);
    if (m_fragment.present())
        text += u'#' + encodeWith(QStringView(m_text).mid(m_fragment.at, m_fragment.size), isQueryCharacter, true);
    // Nothing is lost in Latin-1: the encoded components are pure ASCII, and parse admits only
    // ASCII in the scheme, the port and an IP literal.
    const QByteArray encoded = text.toLatin1();
    QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
    return url;
}

QString Url::percentEncode(QStringView text)
{
    return encodeWith(text, isUnreserved, false);
}

QString Url::percentDecode(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    QByteArray bytes;
    while (at < text.size()) {
        if (!isEscapeAt(text, at)) {
            out.append(text.at(at));
            ++at;
            continue;
        }
        const qsizetype runStart = at;
        bytes.clear();
        // Neighbouring escapes are gathered into one run of bytes because a character may need
        // several of them: "%C3%A9" is a single "é".
        while (isEscapeAt(text, at)) {
            bytes.append(char(hexValue(text.at(at + 1).unicode()) * 16 + hexValue(text.at(at + 2).unicode())));
            at += 3;
        }
        for (qsizetype i = 0; i < bytes.size();) {
            const int length = utf8SequenceLength(bytes, i);
            if (length == 0) {
                // Byte i of the run came from the escape at runStart + 3 * i, so the original
                // three characters are copied with their letter case. Only one byte is skipped,
                // and decoding resumes at the next: "%ff%41" becomes "%ffA".
                out.append(text.mid(runStart + 3 * i, 3));
                ++i;
            } else {
                const char32_t point = utf8CodePoint(bytes, i, length);
                out.append(QStringView(QChar::fromUcs4(point)));
                i += length;
            }
        }
    }
    return out;
}

QString Url::queryText(const QList<QueryItem> &items)
{
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += u'&';
        text += percentEncode(items.at(i).name);
        // An absent value writes no "=", while an empty one writes "c=", the same distinction
        // queryItems() makes. percentEncode escapes "&" and "=" in names and values, so the
        // separators written here stay unambiguous.
        if (items.at(i).value)
            text += u'=' + percentEncode(*items.at(i).value);
    }
    return text;
}

size_t qHash(const Url &url, size_t seed) noexcept
{
    // Equality compares the whole text, so the hash must use the same text. Addresses that differ
    // only in letter case or escaping are different keys.
    return qHash(url.text(), seed);
}
