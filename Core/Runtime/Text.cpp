/*
 * Converts, trims and compares text by fixed rules that don't depend on the locale. The parsers
 * check every character themselves and return no value unless the whole input fits, so callers
 * needn't trim or look for leftovers. The functions share no state and can be called in any order.
 */
#include "Core/Runtime/Text.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

QString Text::uuidString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> Text::uuidFromString(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Dashes belong at these four places alone, splitting the digits into groups of 8, 4, 4, 4
        // and 12.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    const QUuid uuid(text.toString());
    // QUuid reports a failed parse as a null id, so a null result counts only when the text spells
    // out the null id itself.
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return uuid;
}

std::optional<qint64> Text::strictInteger(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        negative = text.at(at) == u'-';
        ++at;
    }
    // Catches both empty text and a lone sign.
    if (at == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum of the range fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // The first test keeps value * 10 from overflowing, the second keeps the digit from doing
        // so. At -922337203685477580 the product is -9223372036854775800: a further 8 just reaches
        // the minimum and passes, while 9 is refused.
        if (value < lowest / 10 || value * 10 < lowest + digit)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" is refused although
        // the same digits after "-" are accepted.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<double> Text::strictDecimal(QStringView text)
{
    if (text.isEmpty() || text.size() > 1024)
        return std::nullopt;
    std::string latin;
    latin.reserve(size_t(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Letters other than the exponent mark are refused, which keeps out the "inf" and "nan"
        // that from_chars would read.
        const bool allowed = (u >= u'0' && u <= u'9') || u == u'.' || u == u'e' || u == u'E' || u == u'+' || u == u'-';
        if (!allowed)
            return std::nullopt;
        latin.push_back(char(u));
    }
    const char *begin = latin.data();
    const char *end = begin + latin.size();
    bool negative = false;
    // The sign is taken off by hand because from_chars doesn't accept a leading "+".
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars would accept a second sign after ours ("+-1").
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // "1.2.3" stops at the second point, short of the end, and "1e999" is out of range; both read
    // as none.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

bool Text::isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString Text::trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    // Stopping at begin makes an all-blank text come out empty instead of running past its start.
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool Text::isWhitespaceOrNewline(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85)
        return true;
    const auto category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

QString Text::trimmedWhitespaceAndNewlines(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhitespaceOrNewline(text.at(begin)))
        ++begin;
    while (end > begin && isWhitespaceOrNewline(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString Text::fromUtf8(QByteArrayView utf8)
{
    const bool byteOrderMark
        = utf8.size() >= 3 && quint8(utf8.at(0)) == 0xEF && quint8(utf8.at(1)) == 0xBB && quint8(utf8.at(2)) == 0xBF;
    // The common case takes Qt's fastest road; only a leading mark needs a decoder told to keep it.
    if (!byteOrderMark)
        return QString::fromUtf8(utf8);
    // By default the decoder would drop the leading mark; ConvertInitialBom keeps it as U+FEFF.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(utf8);
}

int Text::compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at < common && a.at(at) == b.at(at))
        ++at;
    // One text is a prefix of the other, so the shorter sorts first, as "ab" before "abc"; equal
    // lengths mean equal texts.
    if (at == common)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    // Where both units lie at or above the surrogates, a surrogate stands for a character
    // beyond U+FFFF and so sorts after U+E000–U+FFFF; below that the two orders agree.
    const auto rank = [](char16_t unit) {
        if (unit < 0xD800)
            return int(unit);
        // Moves U+E000–U+FFFF down to 0xD800–0xF7FF and the surrogates up to 0xF800–0xFFFF.
        // U+10000 starts with the unit 0xD800, which ranks 0xF800 and so sorts after U+FFFF at
        // 0xF7FF.
        return unit >= 0xE000 ? int(unit) - 0x800 : int(unit) + 0x2000;
    };
    return rank(a.at(at).unicode()) < rank(b.at(at).unicode()) ? -1 : 1;
}
