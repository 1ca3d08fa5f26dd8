#include "Core/Runtime/Json.h"

#include "Core/Runtime/Text.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

using Case = JsonError::Case;

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QStringList appended(const QStringList &path, const QString &key)
{
    QStringList result = path;
    result.append(key);
    return result;
}

QJsonDocument parseDocument(const QByteArray &json)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonError(Case::dataCorrupted, {},
            QStringLiteral("The given data was not valid JSON (%1 at offset %2).")
                .arg(error.errorString())
                .arg(error.offset));
    return document;
}

void requireFinite(const QJsonValue &value, const QStringList &path);

void requireFinite(const QJsonObject &object, const QStringList &path)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        requireFinite(it.value(), appended(path, it.key()));
}

void requireFinite(const QJsonArray &array, const QStringList &path)
{
    for (qsizetype i = 0; i < array.size(); ++i)
        requireFinite(array.at(i), appended(path, Json::indexKey(i)));
}

void requireFinite(const QJsonValue &value, const QStringList &path)
{
    if (value.isObject())
        requireFinite(value.toObject(), path);
    else if (value.isArray())
        requireFinite(value.toArray(), path);
    else if (value.isDouble())
        Json::number(value.toDouble(), path);
}

// Qt's reader drops U+FEFF at the start of a string (a value or a key) when it stands there raw,
// so a stored password or name that starts with one would lose it. Outside strings the text is
// ASCII, so every UTF-8 U+FEFF in the written text is inside a string, where the escape means
// the same character.
QByteArray escapingByteOrderMarks(QByteArray json)
{
    return json.replace("\xEF\xBB\xBF", "\\ufeff");
}

} // namespace

QJsonObject Json::parseObject(const QByteArray &json)
{
    const QJsonDocument document = parseDocument(json);
    if (!document.isObject())
        throw JsonError(
            Case::typeMismatch, {}, QStringLiteral("Expected to decode an object but found an array instead."));
    return document.object();
}

QJsonArray Json::parseArray(const QByteArray &json)
{
    const QJsonDocument document = parseDocument(json);
    if (!document.isArray())
        throw JsonError(
            Case::typeMismatch, {}, QStringLiteral("Expected to decode an array but found an object instead."));
    return document.array();
}

QByteArray Json::serialize(const QJsonObject &object, Format format)
{
    requireFinite(object, {});
    return escapingByteOrderMarks(
        QJsonDocument(object).toJson(format == Format::pretty ? QJsonDocument::Indented : QJsonDocument::Compact));
}

QByteArray Json::serialize(const QJsonArray &array, Format format)
{
    requireFinite(array, {});
    return escapingByteOrderMarks(
        QJsonDocument(array).toJson(format == Format::pretty ? QJsonDocument::Indented : QJsonDocument::Compact));
}

std::optional<qint64> Json::exactInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger answers its default when the number is no exact 64-bit integer; asking with two
    // different defaults tells a real 0 from that answer.
    const qint64 integer = value.toInteger(0);
    if (integer != 0 || value.toInteger(1) == 0)
        return integer;
    return std::nullopt;
}

QJsonValue Json::number(double value, const QStringList &codingPath)
{
    if (std::isnan(value))
        throw JsonError(Case::invalidValue, codingPath, QStringLiteral("Unable to encode NaN directly in JSON."));
    if (std::isinf(value))
        throw JsonError(Case::invalidValue, codingPath,
            value > 0 ? QStringLiteral("Unable to encode infinity directly in JSON.")
                      : QStringLiteral("Unable to encode -infinity directly in JSON."));
    return QJsonValue(value);
}

QString Json::iso8601DateDescription()
{
    return QStringLiteral("Expected date string to be ISO8601-formatted.");
}

QString Json::unlabelledKey()
{
    return QStringLiteral("_0");
}

QJsonObject Json::enumCase(const QString &caseName, const QJsonObject &payload)
{
    return QJsonObject { { caseName, payload } };
}

QJsonObject Json::enumCase(const QString &caseName, const QString &label, const QJsonValue &value)
{
    return enumCase(caseName, QJsonObject { { label, value } });
}

QString Json::indexKey(qsizetype index)
{
    return QStringLiteral("Index ") + QString::number(index);
}

// MARK: ValueReader

Json::ValueReader::ValueReader(QJsonValue value, QStringList codingPath)
    : m_value(std::move(value))
    , m_codingPath(std::move(codingPath))
{ }

void Json::ValueReader::fail(JsonError::Case errorCase, const QString &description) const
{
    throw JsonError(errorCase, m_codingPath, description);
}

QString Json::ValueReader::defaultParseDescription()
{
    return QStringLiteral("Cannot initialize the value from an invalid string.");
}

void Json::ValueReader::wrongKind(const QString &expected) const
{
    if (m_value.isUndefined())
        fail(Case::keyNotFound,
            QStringLiteral("No value associated with key \"%1\".")
                .arg(m_codingPath.isEmpty() ? QString() : m_codingPath.last()));
    if (m_value.isNull())
        fail(Case::valueNotFound, QStringLiteral("Expected %1 value but found null instead.").arg(expected));
    fail(Case::typeMismatch,
        QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, kindName(m_value)));
}

QString Json::ValueReader::toString() const
{
    if (!m_value.isString())
        wrongKind(QStringLiteral("String"));
    return m_value.toString();
}

bool Json::ValueReader::toBool() const
{
    if (!m_value.isBool())
        wrongKind(QStringLiteral("Bool"));
    return m_value.toBool();
}

qint64 Json::ValueReader::toInteger() const
{
    if (!m_value.isDouble())
        wrongKind(QStringLiteral("Int64"));
    const std::optional<qint64> integer = exactInteger(m_value);
    if (!integer)
        fail(Case::dataCorrupted, QStringLiteral("Parsed JSON number does not fit in Int64."));
    return *integer;
}

double Json::ValueReader::toDouble() const
{
    if (!m_value.isDouble())
        wrongKind(QStringLiteral("Double"));
    return m_value.toDouble();
}

Json::ObjectReader Json::ValueReader::toObject() const
{
    if (!m_value.isObject())
        wrongKind(QStringLiteral("an object"));
    return ObjectReader(m_value.toObject(), m_codingPath);
}

Json::ArrayReader Json::ValueReader::toArray() const
{
    if (!m_value.isArray())
        wrongKind(QStringLiteral("an array"));
    return ArrayReader(m_value.toArray(), m_codingPath);
}

QUuid Json::ValueReader::toUuid() const
{
    return toParsed(&Text::uuidFromString, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}

Instant Json::ValueReader::toInstantIso8601() const
{
    return toParsed(&Instant::fromIso8601, iso8601DateDescription());
}

Instant Json::ValueReader::toInstantSeconds() const
{
    return Instant(toDouble());
}

// MARK: ObjectReader

Json::ObjectReader::ObjectReader(QJsonObject object, QStringList codingPath)
    : m_object(std::move(object))
    , m_codingPath(std::move(codingPath))
{ }

QStringList Json::ObjectReader::pathTo(const QString &key) const
{
    return appended(m_codingPath, key);
}

bool Json::ObjectReader::isAbsent(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    return value.isUndefined() || value.isNull();
}

Json::ValueReader Json::ObjectReader::value(const QString &key) const
{
    return ValueReader(m_object.value(key), pathTo(key));
}

Json::ValueReader Json::ObjectReader::required(const QString &key) const
{
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd())
        throw JsonError(
            Case::keyNotFound, pathTo(key), QStringLiteral("No value associated with key \"%1\".").arg(key));
    return ValueReader(found.value(), pathTo(key));
}

std::optional<Json::ValueReader> Json::ObjectReader::optional(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return ValueReader(value, pathTo(key));
}

namespace {

template <typename Read> auto readOptional(const Json::ObjectReader &reader, const QString &key, Read read)
{
    using Result = std::decay_t<decltype(read(std::declval<const Json::ValueReader &>()))>;
    const std::optional<Json::ValueReader> present = reader.optional(key);
    if (!present)
        return std::optional<Result>();
    return std::optional<Result>(read(*present));
}

} // namespace

QString Json::ObjectReader::requiredString(const QString &key) const
{
    return required(key).toString();
}

std::optional<QString> Json::ObjectReader::optionalString(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toString(); });
}

bool Json::ObjectReader::requiredBool(const QString &key) const
{
    return required(key).toBool();
}

std::optional<bool> Json::ObjectReader::optionalBool(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toBool(); });
}

qint64 Json::ObjectReader::requiredInteger(const QString &key) const
{
    return required(key).toInteger();
}

std::optional<qint64> Json::ObjectReader::optionalInteger(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toInteger(); });
}

double Json::ObjectReader::requiredDouble(const QString &key) const
{
    return required(key).toDouble();
}

std::optional<double> Json::ObjectReader::optionalDouble(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toDouble(); });
}

Json::ObjectReader Json::ObjectReader::requiredObject(const QString &key) const
{
    return required(key).toObject();
}

std::optional<Json::ObjectReader> Json::ObjectReader::optionalObject(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toObject(); });
}

Json::ArrayReader Json::ObjectReader::requiredArray(const QString &key) const
{
    return required(key).toArray();
}

std::optional<Json::ArrayReader> Json::ObjectReader::optionalArray(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toArray(); });
}

QUuid Json::ObjectReader::requiredUuid(const QString &key) const
{
    return required(key).toUuid();
}

std::optional<QUuid> Json::ObjectReader::optionalUuid(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toUuid(); });
}

Instant Json::ObjectReader::requiredInstantIso8601(const QString &key) const
{
    return required(key).toInstantIso8601();
}

std::optional<Instant> Json::ObjectReader::optionalInstantIso8601(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toInstantIso8601(); });
}

Instant Json::ObjectReader::requiredInstantSeconds(const QString &key) const
{
    return required(key).toInstantSeconds();
}

std::optional<Instant> Json::ObjectReader::optionalInstantSeconds(const QString &key) const
{
    return readOptional(*this, key, [](const ValueReader &v) { return v.toInstantSeconds(); });
}

Json::EnumCase Json::ObjectReader::singleCase(const QStringList &caseNames) const
{
    qsizetype found = -1;
    int count = 0;
    for (qsizetype i = 0; i < caseNames.size(); ++i) {
        if (m_object.contains(caseNames.at(i))) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        fail(Case::typeMismatch, JsonError::invalidNumberOfKeysDescription());
    const QString &name = caseNames.at(found);
    return EnumCase { found, name, value(name).toObject() };
}

void Json::ObjectReader::fail(JsonError::Case errorCase, const QString &description) const
{
    throw JsonError(errorCase, m_codingPath, description);
}

// MARK: ArrayReader

Json::ArrayReader::ArrayReader(QJsonArray array, QStringList codingPath)
    : m_array(std::move(array))
    , m_codingPath(std::move(codingPath))
{ }

Json::ValueReader Json::ArrayReader::at(qsizetype index) const
{
    return ValueReader(m_array.at(index), appended(m_codingPath, indexKey(index)));
}

QStringList Json::ArrayReader::strings() const
{
    QStringList result;
    result.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        result.append(at(i).toString());
    return result;
}

// MARK: ObjectWriter

Json::ObjectWriter::ObjectWriter(QStringList codingPath)
    : m_codingPath(std::move(codingPath))
{ }

QStringList Json::ObjectWriter::pathTo(const QString &key) const
{
    return appended(m_codingPath, key);
}

Json::ObjectWriter &Json::ObjectWriter::setString(const QString &key, const QString &value)
{
    return setValue(key, value);
}

Json::ObjectWriter &Json::ObjectWriter::setOptionalString(const QString &key, const std::optional<QString> &value)
{
    return value ? setString(key, *value) : *this;
}

Json::ObjectWriter &Json::ObjectWriter::setBool(const QString &key, bool value)
{
    return setValue(key, value);
}

Json::ObjectWriter &Json::ObjectWriter::setOptionalBool(const QString &key, std::optional<bool> value)
{
    return value ? setBool(key, *value) : *this;
}

Json::ObjectWriter &Json::ObjectWriter::setInteger(const QString &key, qint64 value)
{
    return setValue(key, QJsonValue(value));
}

Json::ObjectWriter &Json::ObjectWriter::setOptionalInteger(const QString &key, std::optional<qint64> value)
{
    return value ? setInteger(key, *value) : *this;
}

Json::ObjectWriter &Json::ObjectWriter::setDouble(const QString &key, double value)
{
    return setValue(key, number(value, pathTo(key)));
}

Json::ObjectWriter &Json::ObjectWriter::setOptionalDouble(const QString &key, std::optional<double> value)
{
    return value ? setDouble(key, *value) : *this;
}

Json::ObjectWriter &Json::ObjectWriter::setUuid(const QString &key, const QUuid &value)
{
    return setValue(key, Text::uuidString(value));
}

Json::ObjectWriter &Json::ObjectWriter::setOptionalUuid(const QString &key, const std::optional<QUuid> &value)
{
    return value ? setUuid(key, *value) : *this;
}

Json::ObjectWriter &Json::ObjectWriter::setInstantIso8601(const QString &key, Instant value)
{
    const QString text = value.toIso8601();
    // The text must read back: Instant::toIso8601 gives nothing for NaN and infinity, and years
    // outside four digits that Instant::fromIso8601 refuses.
    if (text.isEmpty() || !Instant::fromIso8601(text))
        throw JsonError(Case::invalidValue, pathTo(key),
            QStringLiteral("Unable to encode the instant as ISO 8601 text that reads back."));
    return setValue(key, text);
}

Json::ObjectWriter &Json::ObjectWriter::setOptionalInstantIso8601(const QString &key, std::optional<Instant> value)
{
    return value ? setInstantIso8601(key, *value) : *this;
}

Json::ObjectWriter &Json::ObjectWriter::setInstantSeconds(const QString &key, Instant value)
{
    return setDouble(key, value.secondsSince1970);
}

Json::ObjectWriter &Json::ObjectWriter::setOptionalInstantSeconds(const QString &key, std::optional<Instant> value)
{
    return value ? setInstantSeconds(key, *value) : *this;
}

Json::ObjectWriter &Json::ObjectWriter::setStrings(const QString &key, const QStringList &values)
{
    return setArray(key, QJsonArray::fromStringList(values));
}

Json::ObjectWriter &Json::ObjectWriter::setObject(const QString &key, const QJsonObject &value)
{
    return setValue(key, value);
}

Json::ObjectWriter &Json::ObjectWriter::setArray(const QString &key, const QJsonArray &value)
{
    return setValue(key, value);
}

Json::ObjectWriter &Json::ObjectWriter::setValue(const QString &key, const QJsonValue &value)
{
    m_object.insert(key, value);
    return *this;
}
