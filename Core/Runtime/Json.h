#pragma once

#include "Core/Runtime/Instant.h"
#include "Core/Runtime/JsonError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <type_traits>
#include <utility>

// Hand-written JSON coding of records, exact in the places where QJsonDocument is not.
//
// The key conventions every record follows:
// - keys are the field names; an absent optional is left out when writing and reads back from a
//   missing key or from null; an optional present with the wrong kind fails the read;
// - an enumeration with text raw values is its raw value (requiredParsed with its fromRawValue);
// - an enumeration with a payload is an object whose single key names the case and whose value is
//   an object holding the payload under "_0" (unlabelled) or under the payload's label;
// - a UUID is its 36-character upper-case text (reading accepts either case);
// - an instant takes the form the writer of the file chooses: ISO 8601 text or seconds since 1970.
//
// A record codes itself with one reader and one writer function:
//
//     static Episode readJson(const Json::ObjectReader &json)
//     {
//         return Episode {
//             json.requiredInteger("id"),
//             json.requiredInteger("seasonNumber"),
//             json.requiredInteger("episodeNumber"),
//             json.requiredString("title"),
//             json.optionalString("plot"),
//             json.optionalInteger("durationSeconds"),
//             json.optionalParsed("imageURL", &Url::parse, QStringLiteral("Invalid URL string.")),
//             json.requiredString("containerExtension"),
//             json.optionalParsed("streamURL", &Url::parse, QStringLiteral("Invalid URL string.")),
//         };
//     }
//
//     void writeJson(Json::ObjectWriter &json) const
//     {
//         json.setInteger("id", id).setInteger("seasonNumber", seasonNumber) ...
//             .setOptionalString("plot", plot);
//     }
//
//     // A season holds its episodes as an array of nested objects:
//     episodes = json.requiredArray("episodes").mapObjects(&Episode::readJson);
//     json.setObjectArray("episodes", episodes, [](Json::ObjectWriter &e, const Episode &episode) {
//         episode.writeJson(e);
//     });
//
//     // An enumeration with a payload: {"xtream": {"streamID": 7}} or {"url": {"_0": "http://…"}}.
//     const Json::EnumCase found = json.singleCase({ QStringLiteral("xtream"), QStringLiteral("url") });
//     if (found.index == 0)
//         return ChannelSource::xtream(found.payload.requiredInteger("streamID"));
//     return ChannelSource::url(found.payload.requiredParsed(Json::unlabelledKey(), …));
//     json.setCase("xtream", [&](Json::ObjectWriter &payload) { payload.setInteger("streamID", id); });
//
//     // Top level: bytes in, bytes out.
//     const Profile profile = Profile::readJson(Json::ObjectReader(Json::parseObject(bytes)));
//     Json::ObjectWriter writer;
//     profile.writeJson(writer);
//     const QByteArray bytes = Json::serialize(writer.object(), Json::Format::pretty);
//
// Every failure is a JsonError whose coding path leads from the root to the failing value.
//
// What this relies on in Qt 6.4 (checked by tests/Core/JsonTest.cpp):
// - QJsonDocument stores a number whose value is whole and within the signed 64-bit range as an
//   integer, and every other number as a double. Digits within the range therefore read back
//   exactly (9007199254740993 stays itself); "1.0" and "1e3" read as the integers 1 and 1000;
//   "1.5", "9223372036854775808" and larger are doubles and fail where an integer belongs.
//   Qt's parser reduces a number with a fraction or an exponent, and a negative whole number below
//   -2^63, to the nearest double before anyone sees it: "9007199254740993.0" reads as
//   9007199254740992 and "-9223372036854775809" as -2^63. Integers written by this program are
//   plain digits in range, so they never take that road.
// - QJsonValue::isDouble() is true for integers and doubles alike; QJsonValue::toInteger() is
//   exact for integers and for whole doubles in range.
// - QJsonDocument writes NaN and infinity as null without complaint, so every double goes out
//   through Json::number and serialize() refuses a document that still holds one.
// - QJsonObject keeps its keys sorted by UTF-16 code units (byte order for ASCII keys); a document
//   with a key twice keeps the last value.
class Json
{
public:
    class ValueReader;
    class ObjectReader;
    class ArrayReader;
    class ObjectWriter;
    struct EnumCase;

    enum class Format {
        // No blank or line break anywhere.
        compact,
        // QJsonDocument::Indented: one member or element per line, four blanks per level, a blank
        // after each colon, an empty array or object as "[" and "]" on two lines, keys sorted,
        // non-ASCII text as UTF-8 (not escaped, but U+FEFF as "\ufeff"), and a line feed after
        // the closing bracket.
        pretty,
    };

    // The whole text must be one JSON object (or array); syntax errors and invalid UTF-8 are
    // dataCorrupted, a document of the other kind is typeMismatch.
    static QJsonObject parseObject(const QByteArray &json);
    static QJsonArray parseArray(const QByteArray &json);

    // Throws invalidValue when the document holds NaN or infinity anywhere.
    static QByteArray serialize(const QJsonObject &object, Format format);
    static QByteArray serialize(const QJsonArray &array, Format format);

    // The value as a signed 64-bit integer when it is a JSON number that is one exactly; nothing
    // for a fraction, a number outside the range or any other kind of value.
    static std::optional<qint64> exactInteger(const QJsonValue &value);
    // A finite double as a JSON number; NaN and infinity throw invalidValue at the given path.
    static QJsonValue number(double value, const QStringList &codingPath = {});

    // The key of an unlabelled payload: "_0".
    static QString unlabelledKey();
    // {caseName: payload}
    static QJsonObject enumCase(const QString &caseName, const QJsonObject &payload);
    // {caseName: {label: value}}; unlabelled payloads take unlabelledKey() as the label.
    static QJsonObject enumCase(const QString &caseName, const QString &label, const QJsonValue &value);

    // What a date that is no ISO 8601 text of the expected form fails with.
    static QString iso8601DateDescription();

    // The path element of an array element: "Index 3".
    static QString indexKey(qsizetype index);
};

// One JSON value with the path that leads to it. The to… readers are strict: null is
// valueNotFound, a missing key keyNotFound, another kind of value typeMismatch.
class Json::ValueReader
{
public:
    explicit ValueReader(QJsonValue value, QStringList codingPath = {});

    const QJsonValue &value() const { return m_value; }
    const QStringList &codingPath() const { return m_codingPath; }
    // Null or missing.
    bool isNull() const { return m_value.isNull() || m_value.isUndefined(); }

    QString toString() const;
    bool toBool() const;
    // Exact; a fraction or a number outside the range is dataCorrupted.
    qint64 toInteger() const;
    // Integers are accepted too.
    double toDouble() const;
    ObjectReader toObject() const;
    ArrayReader toArray() const;
    // 36 hexadecimal characters in either case.
    QUuid toUuid() const;
    // Text in the form Instant::fromIso8601 reads.
    Instant toInstantIso8601() const;
    // A number of seconds since 1970.
    Instant toInstantSeconds() const;

    // A string turned into a value by parse, a callable taking the text and returning an
    // std::optional (a raw-value enumeration's fromRawValue, a URL parser). No value is
    // dataCorrupted with the given description.
    template <typename Parse> auto toParsed(Parse &&parse, const QString &description = {}) const
    {
        auto parsed = std::forward<Parse>(parse)(toString());
        if (!parsed)
            fail(JsonError::Case::dataCorrupted, description.isEmpty() ? defaultParseDescription() : description);
        return *std::move(parsed);
    }

    [[noreturn]] void fail(JsonError::Case errorCase, const QString &description) const;

private:
    static QString defaultParseDescription();
    [[noreturn]] void wrongKind(const QString &expected) const;

    QJsonValue m_value;
    QStringList m_codingPath;
};

class Json::ObjectReader
{
public:
    explicit ObjectReader(QJsonObject object, QStringList codingPath = {});

    const QJsonObject &object() const { return m_object; }
    const QStringList &codingPath() const { return m_codingPath; }
    QStringList pathTo(const QString &key) const;

    // True when the key is missing or holds null.
    bool isAbsent(const QString &key) const;
    // Whatever the key holds (undefined when it is missing), for tolerant reading.
    ValueReader value(const QString &key) const;
    // keyNotFound when the key is missing; null is left to the to… reader (valueNotFound).
    ValueReader required(const QString &key) const;
    // Nothing when the key is missing or holds null.
    std::optional<ValueReader> optional(const QString &key) const;

    QString requiredString(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    bool requiredBool(const QString &key) const;
    std::optional<bool> optionalBool(const QString &key) const;
    qint64 requiredInteger(const QString &key) const;
    std::optional<qint64> optionalInteger(const QString &key) const;
    double requiredDouble(const QString &key) const;
    std::optional<double> optionalDouble(const QString &key) const;
    ObjectReader requiredObject(const QString &key) const;
    std::optional<ObjectReader> optionalObject(const QString &key) const;
    ArrayReader requiredArray(const QString &key) const;
    std::optional<ArrayReader> optionalArray(const QString &key) const;
    QUuid requiredUuid(const QString &key) const;
    std::optional<QUuid> optionalUuid(const QString &key) const;
    Instant requiredInstantIso8601(const QString &key) const;
    std::optional<Instant> optionalInstantIso8601(const QString &key) const;
    Instant requiredInstantSeconds(const QString &key) const;
    std::optional<Instant> optionalInstantSeconds(const QString &key) const;

    template <typename Parse>
    auto requiredParsed(const QString &key, Parse &&parse, const QString &description = {}) const
    {
        return required(key).toParsed(std::forward<Parse>(parse), description);
    }

    template <typename Parse>
    auto optionalParsed(const QString &key, Parse &&parse, const QString &description = {}) const
    {
        using Result = std::decay_t<decltype(*parse(QString()))>;
        const std::optional<ValueReader> present = optional(key);
        if (!present)
            return std::optional<Result>();
        return std::optional<Result>(present->toParsed(std::forward<Parse>(parse), description));
    }

    // Reads this object as an enumeration with a payload: exactly one of caseNames must be a key
    // (keys that are no case name are ignored), and its value must be an object. No case key or
    // more than one is typeMismatch with JsonError::invalidNumberOfKeysDescription().
    EnumCase singleCase(const QStringList &caseNames) const;

    // For checks of the record's own (a value out of its range, keys that contradict).
    [[noreturn]] void fail(JsonError::Case errorCase, const QString &description) const;

private:
    QJsonObject m_object;
    QStringList m_codingPath;
};

struct Json::EnumCase
{
    // Position of the case in the list handed to singleCase, and its name.
    qsizetype index;
    QString name;
    ObjectReader payload;
};

class Json::ArrayReader
{
public:
    explicit ArrayReader(QJsonArray array, QStringList codingPath = {});

    const QJsonArray &array() const { return m_array; }
    const QStringList &codingPath() const { return m_codingPath; }
    qsizetype size() const { return m_array.size(); }
    ValueReader at(qsizetype index) const;

    // Every element must be a string.
    QStringList strings() const;

    // read takes a const ValueReader &; the first element that fails fails the whole array.
    template <typename Read> auto map(Read &&read) const
    {
        using Element = std::decay_t<std::invoke_result_t<Read &, const ValueReader &>>;
        QList<Element> result;
        result.reserve(size());
        for (qsizetype i = 0; i < size(); ++i)
            result.append(read(at(i)));
        return result;
    }

    // read takes a const ObjectReader &; every element must be an object.
    template <typename Read> auto mapObjects(Read &&read) const
    {
        using Element = std::decay_t<std::invoke_result_t<Read &, const ObjectReader &>>;
        QList<Element> result;
        result.reserve(size());
        for (qsizetype i = 0; i < size(); ++i)
            result.append(read(at(i).toObject()));
        return result;
    }

private:
    QJsonArray m_array;
    QStringList m_codingPath;
};

// Builds one object. The setOptional… forms leave the key out when the value is absent (no null
// is written). Doubles and instants that JSON cannot hold throw invalidValue at their path.
class Json::ObjectWriter
{
public:
    explicit ObjectWriter(QStringList codingPath = {});

    const QJsonObject &object() const { return m_object; }
    const QStringList &codingPath() const { return m_codingPath; }
    QStringList pathTo(const QString &key) const;

    ObjectWriter &setString(const QString &key, const QString &value);
    ObjectWriter &setOptionalString(const QString &key, const std::optional<QString> &value);
    ObjectWriter &setBool(const QString &key, bool value);
    ObjectWriter &setOptionalBool(const QString &key, std::optional<bool> value);
    // Written exactly, as digits.
    ObjectWriter &setInteger(const QString &key, qint64 value);
    ObjectWriter &setOptionalInteger(const QString &key, std::optional<qint64> value);
    ObjectWriter &setDouble(const QString &key, double value);
    ObjectWriter &setOptionalDouble(const QString &key, std::optional<double> value);
    // 36 upper-case characters.
    ObjectWriter &setUuid(const QString &key, const QUuid &value);
    ObjectWriter &setOptionalUuid(const QString &key, const std::optional<QUuid> &value);
    // "2024-03-01T12:00:00Z": whole seconds, a fraction is dropped. Instants whose text would not
    // read back (not finite, or a year outside 0000-9999) throw invalidValue.
    ObjectWriter &setInstantIso8601(const QString &key, Instant value);
    ObjectWriter &setOptionalInstantIso8601(const QString &key, std::optional<Instant> value);
    // Seconds since 1970 as a JSON number, fraction kept.
    ObjectWriter &setInstantSeconds(const QString &key, Instant value);
    ObjectWriter &setOptionalInstantSeconds(const QString &key, std::optional<Instant> value);
    ObjectWriter &setStrings(const QString &key, const QStringList &values);
    ObjectWriter &setObject(const QString &key, const QJsonObject &value);
    ObjectWriter &setArray(const QString &key, const QJsonArray &value);
    ObjectWriter &setValue(const QString &key, const QJsonValue &value);

    // A nested object filled by write(ObjectWriter &), whose errors carry this key in their path.
    template <typename Write> ObjectWriter &setNested(const QString &key, Write &&write)
    {
        ObjectWriter nested(pathTo(key));
        write(nested);
        return setObject(key, nested.object());
    }

    // An array of nested objects, one per item, each filled by write(ObjectWriter &, const Item &).
    template <typename Range, typename Write>
    ObjectWriter &setObjectArray(const QString &key, const Range &items, Write &&write)
    {
        const QStringList arrayPath = pathTo(key);
        QJsonArray array;
        qsizetype index = 0;
        for (const auto &item : items) {
            ObjectWriter element(arrayPath + QStringList { Json::indexKey(index++) });
            write(element, item);
            array.append(element.object());
        }
        return setArray(key, array);
    }

    // This object as an enumeration value: {caseName: {…payload filled by write…}}.
    template <typename Write> ObjectWriter &setCase(const QString &caseName, Write &&write)
    {
        return setNested(caseName, std::forward<Write>(write));
    }

private:
    QJsonObject m_object;
    QStringList m_codingPath;
};
