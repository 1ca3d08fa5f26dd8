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
