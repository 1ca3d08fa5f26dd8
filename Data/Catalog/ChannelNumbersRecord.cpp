#include "Data/Catalog/ChannelNumbersRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

// JSON string escaping by hand: the map of a large catalog holds a hundred thousand members,
// and QJsonObject would also round numbers beyond 2^53.
bool appendString(QByteArray &out, const QString &text)
{
    out.append('"');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= size || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            const char32_t code = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            ++i;
            out.append(char(0xF0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3F)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        } else if (QChar::isLowSurrogate(unit)) {
            return false;
        } else if (unit == u'"' || unit == u'\\') {
            out.append('\\');
            out.append(char(unit));
        } else if (unit < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out.append("\\u00");
            out.append(hex[unit >> 4]);
            out.append(hex[unit & 0xF]);
        } else if (unit < 0x80) {
            out.append(char(unit));
        } else if (unit < 0x800) {
            out.append(char(0xC0 | (unit >> 6)));
            out.append(char(0x80 | (unit & 0x3F)));
        } else {
            out.append(char(0xE0 | (unit >> 12)));
            out.append(char(0x80 | ((unit >> 6) & 0x3F)));
            out.append(char(0x80 | (unit & 0x3F)));
        }
    }
    out.append('"');
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads exactly the form that encode() writes: no white space, keys of printable ASCII with the
// three escapes it uses, whole numbers well inside the range. A profile's map is read whenever the
// Live tab opens, and the general parser builds a document of a hundred thousand members first.
// Anything else (other escapes, non-ASCII keys, spaces, a repeated key, huge numbers) answers none,
// and the caller reads it with the full parser, so both paths agree on every input.
std::optional<QHash<QString, qint64>> decodeWritten(const QByteArray &data)
{
    const char *p = data.constData();
    const char *const end = p + data.size();
    if (p == end || *p != '{')
        return std::nullopt;
    ++p;
    QHash<QString, qint64> numbers;
    numbers.reserve(data.size() / 24);
    if (p != end && *p == '}')
        return ++p == end ? std::optional(std::move(numbers)) : std::nullopt;
    QString key;
    while (true) {
        if (p == end || *p != '"')
            return std::nullopt;
        ++p;
        key.resize(0);
        while (true) {
            if (p == end)
                return std::nullopt;
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"')
                break;
            if (c < 0x20 || c >= 0x80)
                return std::nullopt;
            if (c != '\\') {
                key.append(QChar(c));
                ++p;
                continue;
            }
            if (end - p < 2)
                return std::nullopt;
            const char escaped = p[1];
            if (escaped == '"' || escaped == '\\') {
                key.append(QChar(escaped));
                p += 2;
                continue;
            }
            if (escaped != 'u' || end - p < 6 || p[2] != '0' || p[3] != '0')
                return std::nullopt;
            const int high = hexDigit(p[4]);
            const int low = hexDigit(p[5]);
            if (high < 0 || low < 0)
                return std::nullopt;
            key.append(QChar(char16_t(high * 16 + low)));
            p += 6;
        }
        ++p;
        if (p == end || *p != ':')
            return std::nullopt;
        ++p;
        const bool negative = p != end && *p == '-';
        if (negative)
            ++p;
        if (p == end || *p < '0' || *p > '9' || (*p == '0' && p + 1 != end && p[1] >= '0' && p[1] <= '9'))
            return std::nullopt;
        // Accumulated as a negative value, so that the lowest qint64 fits too.
        qint64 value = 0;
        constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
        while (p != end && *p >= '0' && *p <= '9') {
            const int digit = *p - '0';
            if (value < (kLowest + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
            ++p;
        }
        // Numbers near the ends of the range are left to the full parser, whose answer for them
        // is the one that counts.
        constexpr qint64 kLargest = qint64(1) << 62;
        if (value < -kLargest)
            return std::nullopt;
        if (!negative)
            value = -value;
        const qsizetype before = numbers.size();
        numbers.insert(key, value);
        if (numbers.size() == before)
            return std::nullopt;
        if (p == end)
            return std::nullopt;
        if (*p == '}')
            return ++p == end ? std::optional(std::move(numbers)) : std::nullopt;
        if (*p != ',')
            return std::nullopt;
        ++p;
    }
}

}

std::optional<ChannelNumbersRecord> ChannelNumbersRecord::make(QUuid profileID, const QHash<QString, qint64> &numbers)
{
    std::optional<QByteArray> data = encode(numbers);
    if (!data)
        return std::nullopt;
    return ChannelNumbersRecord { profileID, std::move(*data) };
}

QHash<QString, qint64> ChannelNumbersRecord::numbers() const
{
    return decode(data);
}

std::optional<QByteArray> ChannelNumbersRecord::encode(const QHash<QString, qint64> &numbers)
{
    QByteArray out;
    out.reserve(numbers.size() * 24 + 2);
    out.append('{');
    bool first = true;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        if (!first)
            out.append(',');
        first = false;
        if (!appendString(out, it.key()))
            return std::nullopt;
        out.append(':');
        out.append(QByteArray::number(it.value()));
    }
    out.append('}');
    return out;
}

QHash<QString, qint64> ChannelNumbersRecord::decode(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    if (std::optional<QHash<QString, qint64>> written = decodeWritten(data))
        return std::move(*written);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    QHash<QString, qint64> numbers;
    numbers.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue value = it.value();
        // toInteger() answers only for numbers that are whole and fit; 1.5 or "3" make the
        // map unreadable as a whole, as a strict decoder would.
        constexpr qint64 kNotInteger = std::numeric_limits<qint64>::min();
        const qint64 number = value.toInteger(kNotInteger);
        if (number == kNotInteger)
            return {};
        numbers.insert(it.key(), number);
    }
    return numbers;
}
