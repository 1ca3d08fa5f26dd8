/*
 * Turns a JSON string, number or truth value into text, trying the kinds in a fixed order and
 * failing for the rest.
 */
#include "Network/Xtream/LossyString.h"

#include <QLocale>

LossyString LossyString::read(const Json::ValueReader &value)
{
    const QJsonValue &json = value.value();
    if (json.isString())
        return LossyString { json.toString() };
    if (json.isDouble()) {
        // Integers are tried first so that an id keeps its plain digits: 1e3 becomes "1000". The
        // floating-point form below may switch to an exponent, and such a text would no longer
        // match the same id sent as a string.
        if (const std::optional<qint64> integer = Json::exactInteger(json))
            return LossyString { QString::number(*integer) };
        return LossyString { QString::number(json.toDouble(), 'g', QLocale::FloatingPointShortest) };
    }
    if (json.isBool())
        return LossyString { json.toBool() ? QStringLiteral("1") : QStringLiteral("0") };
    value.fail(JsonError::Case::typeMismatch, mismatchDescription());
}

LossyString LossyString::required(const Json::ObjectReader &json, const QString &key)
{
    return read(json.required(key));
}

std::optional<LossyString> LossyString::optional(const Json::ObjectReader &json, const QString &key)
{
    const std::optional<Json::ValueReader> present = json.optional(key);
    if (!present)
        return std::nullopt;
    return read(*present);
}

QString LossyString::mismatchDescription()
{
    return QStringLiteral("Weder Text noch Zahl");
}
