/*
 * Pins down the behaviour of the Json helpers: strict typed reads, errors that carry a case and a
 * path, writing, exact number handling and the serialized bytes. Reads go from bytes through
 * parseObject or parseArray into an ObjectReader or ArrayReader, while writes go through an
 * ObjectWriter into serialize. Failures on both sides surface as JsonError, which describe() turns
 * into text for the tables and expectError() returns for closer inspection. Table-driven slots get
 * their rows from the _data slot of the same name.
 */
#include "Core/Runtime/Json.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Case = JsonError::Case;

// The outcome of one read as text: the value, "absent", or "<case> at <path>".
QString describe(const std::function<QString()> &read)
{
    // Success and failure share one text form, so a single expected column can serve both. A
    // failure reads like "typeMismatch at k/Index 1", and an empty path leaves nothing after "at
    // ". Exceptions other than JsonError pass through.
    try {
        return read();
    } catch (const JsonError &error) {
        return JsonError::caseName(error.errorCase()) + QStringLiteral(" at ") + error.codingPath().join(u'/');
    }
}

// Callers name T explicitly, because it cannot be deduced from a lambda that still has to convert
// to std::function. The word "absent" cannot be confused with a present string, since the string
// reader wraps its value in quotes.
template <typename T> QString text(const std::optional<T> &value, const std::function<QString(const T &)> &show)
{
    return value ? show(*value) : QStringLiteral("absent");
}

QString number(double value)
{
    // Seventeen significant digits are enough to tell any two different doubles apart, so rounding
    // cannot hide a wrong value. The price is visible in the table: 0.1 prints as
    // 0.10000000000000001, while 7 stays 7.
    return QString::number(value, 'g', 17);
}

// Returns a copy of the caught error so that several properties can be checked after the action
// has ended. Exceptions of another type are not caught.
JsonError expectError(const std::function<void()> &action)
{
    try {
        action();
    } catch (const JsonError &error) {
        return error;
    }
    // Reports the failure without a return of its own, as the FAIL macro's bare return would not
    // compile in a function that yields a value. The placeholder below lets the caller carry on,
    // with the test already marked as failed.
    QTest::qFail("no JsonError thrown", __FILE__, __LINE__);
    return JsonError(Case::dataCorrupted, {}, {});
}

// A small enum to exercise requiredParsed and optionalParsed, which take a function from text to
// an optional value.
enum class Fruit { apple, pear };

// Compares exactly, including letter case, so "Pear" gives nullopt. The readers report that
// nullopt as dataCorrupted, because the text has the right JSON type but an unknown value.
std::optional<Fruit> fruitFromRawValue(QStringView text)
{
    if (text == u"apple")
        return Fruit::apple;
    if (text == u"pear")
        return Fruit::pear;
    return std::nullopt;
}

} // namespace

class JsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        // The reader column names an entry in the table of lambdas in reading(); a new name here
        // needs an entry there. Text literals streamed into a row are stored as QString, matching
        // the column type.
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("expected");

        QTest::newRow("string") << QByteArray(R"({"k":"ä b"})") << "string" << QString::fromUtf8("ä b");
        // These rows separate three failures of a required field: a missing key is keyNotFound, a
        // null is valueNotFound and another JSON type is typeMismatch.
        QTest::newRow("string missing") << QByteArray(R"({"x":"a"})") << "string"
                                        << "keyNotFound at k";
        QTest::newRow("string null") << QByteArray(R"({"k":null})") << "string"
                                     << "valueNotFound at k";
        QTest::newRow("string from number") << QByteArray(R"({"k":1})") << "string"
                                            << "typeMismatch at k";
        // For an optional field, a missing key and a null both read as absent. An empty string
        // remains a present value, and a wrong type still fails instead of being treated as
        // absent.
        QTest::newRow("optional string missing") << QByteArray(R"({})") << "optionalString"
                                                 << "absent";
        QTest::newRow("optional string null") << QByteArray(R"({"k":null})") << "optionalString"
                                              << "absent";
        QTest::newRow("optional string empty") << QByteArray(R"({"k":""})") << "optionalString"
                                               << "''";
        QTest::newRow("optional string wrong type") << QByteArray(R"({"k":false})") << "optionalString"
                                                    << "typeMismatch at k";

        QTest::newRow("bool") << QByteArray(R"({"k":true})") << "bool"
                              << "true";
        // Nothing is converted between types: neither 1 nor "true" is accepted as a bool.
        QTest::newRow("bool from number") << QByteArray(R"({"k":1})") << "bool"
                                          << "typeMismatch at k";
        QTest::newRow("bool from text") << QByteArray(R"({"k":"true"})") << "bool"
                                        << "typeMismatch at k";

        // 2^53+1 is the first whole number a double cannot hold; a detour through double would
        // give 9007199254740992.
        QTest::newRow("2^53+1 exact") << QByteArray(R"({"k":9007199254740993})") << "integer"
                                      << "9007199254740993";
        QTest::newRow("-2^63") << QByteArray(R"({"k":-9223372036854775808})") << "integer"
                               << "-9223372036854775808";
        QTest::newRow("2^63-1") << QByteArray(R"({"k":9223372036854775807})") << "integer"
                                << "9223372036854775807";
        // One above the largest qint64. It has to fail instead of wrapping round or being cut to
        // 2^63-1. The case is dataCorrupted because the JSON type is right and just the value does
        // not fit.
        QTest::newRow("2^63 out of range") << QByteArray(R"({"k":9223372036854775808})") << "integer"
                                           << "dataCorrupted at k";
        QTest::newRow("2^64 out of range") << QByteArray(R"({"k":18446744073709551616})") << "integer"
                                           << "dataCorrupted at k";
        // The same digits in quotes are a string, so the type error comes before any question of
        // range.
        QTest::newRow("2^63 as text") << QByteArray(R"({"k":"9223372036854775808"})") << "integer"
                                      << "typeMismatch at k";
        QTest::newRow("integer as text") << QByteArray(R"({"k":"12"})") << "integer"
                                         << "typeMismatch at k";
        // The value decides, not the notation: 1.0 and 1e3 are whole numbers and are accepted,
        // whereas 1.5 is refused and not rounded.
        QTest::newRow("1.0 is whole") << QByteArray(R"({"k":1.0})") << "integer"
                                      << "1";
        QTest::newRow("1e3 is whole") << QByteArray(R"({"k":1e3})") << "integer"
                                      << "1000";
        QTest::newRow("negative zero") << QByteArray(R"({"k":-0})") << "integer"
                                       << "0";
        QTest::newRow("1.5 is a fraction") << QByteArray(R"({"k":1.5})") << "integer"
                                           << "dataCorrupted at k";
        QTest::newRow("-0.5 is a fraction") << QByteArray(R"({"k":-0.5})") << "integer"
                                            << "dataCorrupted at k";
        // Whole but far beyond 64 bits, so a test for a fractional part alone would let it through
        // to the conversion.
        QTest::newRow("1e300 out of range") << QByteArray(R"({"k":1e300})") << "integer"
                                            << "dataCorrupted at k";
        QTest::newRow("integer null") << QByteArray(R"({"k":null})") << "integer"
                                      << "valueNotFound at k";
        QTest::newRow("integer from bool") << QByteArray(R"({"k":true})") << "integer"
                                           << "typeMismatch at k";
        QTest::newRow("optional integer null") << QByteArray(R"({"k":null})") << "optionalInteger"
                                               << "absent";
        // Being optional excuses absence, not a bad value: 2.5 fails here just as it does for a
        // required integer.
        QTest::newRow("optional integer fraction") << QByteArray(R"({"k":2.5})") << "optionalInteger"
                                                   << "dataCorrupted at k";
        QTest::newRow("optional integer present") << QByteArray(R"({"k":-7})") << "optionalInteger"
                                                  << "-7";

        QTest::newRow("double from integer") << QByteArray(R"({"k":7})") << "double"
                                             << "7";
        QTest::newRow("double fraction") << QByteArray(R"({"k":0.1})") << "double"
                                         << "0.10000000000000001";
        QTest::newRow("double from text") << QByteArray(R"({"k":"1.5"})") << "double"
                                          << "typeMismatch at k";
        QTest::newRow("optional double missing") << QByteArray(R"({})") << "optionalDouble"
                                                 << "absent";

        QTest::newRow("object") << QByteArray(R"({"k":{"a":1}})") << "object"
                                << "a";
        QTest::newRow("object from array") << QByteArray(R"({"k":[]})") << "object"
                                           << "typeMismatch at k";
        QTest::newRow("array") << QByteArray(R"({"k":["a","b"]})") << "strings"
                               << "a,b";
        // The element index becomes a path step of its own, counted from zero, so the second
        // element is reported as "Index 1".
        QTest::newRow("array element of wrong type") << QByteArray(R"({"k":["a",2]})") << "strings"
                                                     << "typeMismatch at k/Index 1";
        QTest::newRow("array from object") << QByteArray(R"({"k":{}})") << "strings"
                                           << "typeMismatch at k";

        // Reading ignores letter case. The capitals in the expected text come from the toUpper()
        // call in reading(), not from the reader.
        QTest::newRow("uuid lower case") << QByteArray(R"({"k":"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})") << "uuid"
                                         << "6BA7B810-9DAD-11D1-80B4-00C04FD430C8";
        // QUuid's own parser accepts braces, so this row shows that the reader is stricter than a
        // plain conversion.
        QTest::newRow("uuid in braces") << QByteArray(R"({"k":"{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"})") << "uuid"
                                        << "dataCorrupted at k";
        QTest::newRow("uuid from number") << QByteArray(R"({"k":5})") << "uuid"
                                          << "typeMismatch at k";

        // Noon UTC on 1 March 2024 is 1709294400 seconds after 1970. The two instant formats are
        // not interchangeable: the ISO reader refuses a number and the seconds reader refuses
        // text.
        QTest::newRow("iso 8601") << QByteArray(R"({"k":"2024-03-01T12:00:00Z"})") << "iso"
                                  << "1709294400";
        QTest::newRow("iso 8601 date only") << QByteArray(R"({"k":"2024-03-01"})") << "iso"
                                            << "dataCorrupted at k";
        QTest::newRow("iso 8601 from seconds") << QByteArray(R"({"k":1709294400})") << "iso"
                                               << "typeMismatch at k";
        QTest::newRow("seconds") << QByteArray(R"({"k":1709294400.25})") << "seconds"
                                 << "1709294400.25";
        QTest::newRow("seconds from text") << QByteArray(R"({"k":"1709294400"})") << "seconds"
                                           << "typeMismatch at k";

        QTest::newRow("raw value") << QByteArray(R"({"k":"pear"})") << "fruit"
                                   << "pear";
        QTest::newRow("unknown raw value") << QByteArray(R"({"k":"Pear"})") << "fruit"
                                           << "dataCorrupted at k";
        QTest::newRow("optional raw value null") << QByteArray(R"({"k":null})") << "optionalFruit"
                                                 << "absent";
        // An unknown text in an optional field is an error, so a caller can tell it from a field
        // that was left out.
        QTest::newRow("optional unknown raw value") << QByteArray(R"({"k":"plum"})") << "optionalFruit"
                                                    << "dataCorrupted at k";
    }

    void reading()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, reader);
        QFETCH(QString, expected);

        // Parsed outside describe(), so the documents in the table must be valid JSON; a syntax
        // error would escape as an exception instead of becoming an outcome.
        const Json::ObjectReader json(Json::parseObject(document));
        const QString k = QStringLiteral("k");
        const auto showString = [](const QString &s) { return u'\'' + s + u'\''; };
        const auto showInteger = [](const qint64 &i) { return QString::number(i); };
        const auto showDouble = [](const double &d) { return number(d); };
        const auto showFruit
            = [](const Fruit &f) { return f == Fruit::apple ? QStringLiteral("apple") : QStringLiteral("pear"); };
        // The lambdas capture json and k by reference and must not outlive this call. Nothing is
        // read while the table is built; only the entry picked below runs.
        const QHash<QString, std::function<QString()>> readers {
            { "string", [&] { return json.requiredString(k); } },
            { "optionalString", [&] { return text<QString>(json.optionalString(k), showString); } },
            { "bool", [&] { return json.requiredBool(k) ? QStringLiteral("true") : QStringLiteral("false"); } },
            { "integer", [&] { return QString::number(json.requiredInteger(k)); } },
            { "optionalInteger", [&] { return text<qint64>(json.optionalInteger(k), showInteger); } },
            { "double", [&] { return number(json.requiredDouble(k)); } },
            { "optionalDouble", [&] { return text<double>(json.optionalDouble(k), showDouble); } },
            { "object", [&] { return json.requiredObject(k).object().keys().join(u','); } },
            { "strings", [&] { return json.requiredArray(k).strings().join(u','); } },
            { "uuid", [&] { return json.requiredUuid(k).toString(QUuid::WithoutBraces).toUpper(); } },
            { "iso", [&] { return number(json.requiredInstantIso8601(k).secondsSince1970); } },
            { "seconds", [&] { return number(json.requiredInstantSeconds(k).secondsSince1970); } },
            { "fruit", [&] { return showFruit(json.requiredParsed(k, &fruitFromRawValue)); } },
            { "optionalFruit", [&] { return text<Fruit>(json.optionalParsed(k, &fruitFromRawValue), showFruit); } },
        };
        // An unknown name would make value() return an empty function, and calling that throws
        // std::bad_function_call, which describe() does not catch. This check names the misspelt
        // reader instead.
        QVERIFY2(readers.contains(reader), qPrintable(reader));
        QCOMPARE(describe(readers.value(reader)), expected);
    }

    void errorCarriesNestedPathAndDescription()
    {
        // The first profile's folder has no name, which is fine for an optional read. The number 7
        // sits in profile 1, folder 0, so the path must show both indexes of the nested arrays.
        const Json::ObjectReader json(
            Json::parseObject(R"({"profiles":[{"folders":[{"id":"x"}]},{"folders":[{"name":7}]}]})"));
        const JsonError error = expectError([&] {
            json.requiredArray("profiles").mapObjects([](const Json::ObjectReader &profile) {
                return profile.requiredArray("folders").mapObjects(
                    [](const Json::ObjectReader &folder) { return folder.optionalString("name"); });
            });
        });
        // The checks cover the same error in its different forms: description() is the bare
        // reason, debugDescription() puts case and path in front of it, and what() gives the
        // latter as UTF-8. The user message stays generic and reveals none of this.
        QCOMPARE(error.errorCase(), Case::typeMismatch);
        QCOMPARE(error.codingPath(), QStringList({ "profiles", "Index 1", "folders", "Index 0", "name" }));
        QCOMPARE(error.description(), QStringLiteral("Expected to decode String but found a number instead."));
        QCOMPARE(error.debugDescription(),
            QStringLiteral("typeMismatch at [\"profiles\", \"Index 1\", \"folders\", \"Index 0\", \"name\"]: "
                           "Expected to decode String but found a number instead."));
        QCOMPARE(error.userMessage(), AppError::genericMessage());
        QCOMPARE(QString::fromUtf8(error.what()), error.debugDescription());

        // The outer object is already missing, so the path stops at "settings" and the inner key
        // "accent" does not appear in it.
        const JsonError missing = expectError([&] { json.requiredObject("settings").requiredString("accent"); });
        QCOMPARE(missing.errorCase(), Case::keyNotFound);
        QCOMPARE(missing.codingPath(), QStringList { "settings" });
        QCOMPARE(missing.description(), QStringLiteral("No value associated with key \"settings\"."));
    }

    void descriptionsNeverQuoteTheValue()
    {
        // The same marker text stands behind three keys and makes four kinds of read fail:
        // integer, UUID, parsed value and ISO instant. Because what() carries the debug
        // description, a quoted value would travel with the exception to whoever prints it.
        const Json::ObjectReader json(Json::parseObject(R"({"password":"hunter2","id":"hunter2","n":"hunter2"})"));
        for (const auto &read : std::initializer_list<std::function<void()>> {
                 [&] { json.requiredInteger("password"); },
                 [&] { json.requiredUuid("id"); },
                 [&] { json.requiredParsed("n", &fruitFromRawValue); },
                 [&] { json.requiredInstantIso8601("n"); },
             }) {
            const JsonError error = expectError(read);
            QVERIFY2(
                !error.debugDescription().contains(QStringLiteral("hunter2")), qPrintable(error.debugDescription()));
        }
    }

    void enumCase_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected");

        // The path is empty because the fault lies in the top-level object as a whole, which
        // leaves a gap after "at".
        const QString invalidKeys = QStringLiteral("typeMismatch at : Invalid number of keys found, expected one.");
        QTest::newRow("no key") << QByteArray("{}") << invalidKeys;
        // Unknown keys do not count as cases, so this object has none; further down, an unknown
        // key beside a valid case is ignored.
        QTest::newRow("only unknown keys") << QByteArray(R"({"file":{"_0":"x"}})") << invalidKeys;
        QTest::newRow("two case keys") << QByteArray(R"({"xtream":{"streamID":7},"url":{"_0":"addr-1"}})")
                                       << invalidKeys;
        // A null still counts as a key that is present, so this object has two cases, not one.
        QTest::newRow("second case key null") << QByteArray(R"({"xtream":{"streamID":7},"url":null})") << invalidKeys;
        QTest::newRow("labelled payload") << QByteArray(R"({"xtream":{"streamID":7}})") << "0 xtream 7";
        QTest::newRow("unlabelled payload") << QByteArray(R"({"url":{"_0":"addr-1"}})") << "1 url addr-1";
        QTest::newRow("unknown key beside the case") << QByteArray(R"({"url":{"_0":"u"},"note":1})") << "1 url u";
        // Once the single case is found, its payload must be an object. The error path then begins
        // with the case name.
        QTest::newRow("payload not an object") << QByteArray(
            R"({"url":"addr-1"})") << "typeMismatch at url: Expected to decode an object but found a string instead.";
        QTest::newRow("payload null") << QByteArray(R"({"url":null})")
                                      << "valueNotFound at url: Expected an object value but found null instead.";
        // Keys are matched by exact letter case, so streamId does not stand in for streamID.
        QTest::newRow("payload key missing") << QByteArray(R"({"xtream":{"streamId":7}})")
                                             << "keyNotFound at xtream/streamID: No value associated with key "
                                                "\"streamID\".";
        QTest::newRow("payload of wrong type") << QByteArray(R"({"xtream":{"streamID":"7"}})")
                                               << "typeMismatch at xtream/streamID: Expected to decode Int64 but "
                                                  "found a string instead.";
    }

    void enumCase()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);

        const Json::ObjectReader json(Json::parseObject(document));
        QString outcome;
        try {
            // The index follows the order of the names given here, not their order in the
            // document: xtream is 0 and url is 1. The payload reader keeps the path so far, which
            // is why its errors read "xtream/streamID".
            const Json::EnumCase found = json.singleCase({ QStringLiteral("xtream"), QStringLiteral("url") });
            // Reading the payload inside the try block lets its failures land in the same outcome
            // text as those of singleCase. A good row gives index, name and payload, such as "0
            // xtream 7".
            const QString payload = found.index == 0 ? QString::number(found.payload.requiredInteger("streamID"))
                                                     : found.payload.requiredString(Json::unlabelledKey());
            outcome = QString::number(found.index) + u' ' + found.name + u' ' + payload;
        } catch (const JsonError &error) {
            outcome = JsonError::caseName(error.errorCase()) + QStringLiteral(" at ") + error.codingPath().join(u'/')
                + QStringLiteral(": ") + error.description();
        }
        QCOMPARE(outcome, expected);
    }

    void enumCaseWriting()
    {
        // An enum case is an object with one key, the case name, whose value is the payload
        // object. A payload value without a label is stored under "_0", the same key that
        // enumCase() reads.
        QCOMPARE(Json::serialize(
                     Json::enumCase("url", Json::unlabelledKey(), QStringLiteral("addr-1")), Json::Format::compact),
            QByteArray(R"({"url":{"_0":"addr-1"}})"));
        QCOMPARE(Json::serialize(Json::enumCase("xtream", "streamID", QJsonValue(qint64(7))), Json::Format::compact),
            QByteArray(R"({"xtream":{"streamID":7}})"));

        Json::ObjectWriter writer;
        // The lambda fills the payload object, for cases that need more than the single value
        // taken by enumCase(). Here the unlabelled value is itself an object, so "_0" holds one
        // more level.
        writer.setCase("xtream", [](Json::ObjectWriter &payload) {
            payload.setNested(Json::unlabelledKey(), [](Json::ObjectWriter &credentials) {
                credentials.setString("serverURL", "addr").setString("username", "u");
            });
        });
        QCOMPARE(Json::serialize(writer.object(), Json::Format::compact),
            QByteArray(R"({"xtream":{"_0":{"serverURL":"addr","username":"u"}}})"));
    }

    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("description");
        // JSON has no notation for these three values, so encoding must fail; the message names
        // which of them was found.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "Unable to encode NaN directly in JSON.";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                                  << "Unable to encode infinity directly in JSON.";
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity()
                                   << "Unable to encode -infinity directly in JSON.";
    }

    void nonFiniteNumbersAreRefused()
    {
        QFETCH(double, value);
        QFETCH(QString, description);

        const JsonError direct = expectError([&] { Json::number(value); });
        QCOMPARE(direct.errorCase(), Case::invalidValue);
        QCOMPARE(direct.description(), description);

        // Written through the object writer, the error names where the value sits.
        const JsonError nested = expectError([&] {
            Json::ObjectWriter writer;
            // The element 1.0 is written without trouble and the second one fails, so the path has
            // to say "Index 1" and add the key set inside the lambda.
            writer.setObjectArray("progress", QList<double> { 1.0, value },
                [](Json::ObjectWriter &element, double position) { element.setDouble("position", position); });
        });
        QCOMPARE(nested.errorCase(), Case::invalidValue);
        QCOMPARE(nested.codingPath(), QStringList({ "progress", "Index 1", "position" }));

        // A value that bypassed the helpers is caught before QJsonDocument writes it as null.
        QJsonObject raw { { "list", QJsonArray { 1, QJsonObject { { "x", value } } } } };
        const JsonError serialized = expectError([&] { Json::serialize(raw, Json::Format::pretty); });
        QCOMPARE(serialized.errorCase(), Case::invalidValue);
        QCOMPARE(serialized.codingPath(), QStringList({ "list", "Index 1", "x" }));
        // With an array at the top level, the path starts with the index instead of a key.
        const JsonError array = expectError([&] { Json::serialize(QJsonArray { value }, Json::Format::compact); });
        QCOMPARE(array.codingPath(), QStringList { "Index 0" });

        Json::ObjectWriter writer;
        QCOMPARE(expectError([&] { writer.setInstantSeconds("updatedAt", Instant(value)); }).codingPath(),
            QStringList { "updatedAt" });
        QCOMPARE(expectError([&] { writer.setInstantIso8601("createdAt", Instant(value)); }).errorCase(),
            Case::invalidValue);
        // Both failed setters must leave the writer untouched; a key added before the check would
        // show up here.
        QVERIFY(writer.object().isEmpty());
    }

    void isoInstantOutsideFourDigitYearsIsRefused()
    {
        Json::ObjectWriter writer;
        // This is the last second of the year 9999, the largest value a four-digit year can
        // express. One second more would need the year 10000, so it is refused instead of written
        // in a longer form.
        writer.setInstantIso8601("last", Instant(253402300799.0));
        QCOMPARE(writer.object().value("last").toString(), QStringLiteral("9999-12-31T23:59:59Z"));
        QCOMPARE(expectError([&] { writer.setInstantIso8601("next", Instant(253402300800.0)); }).errorCase(),
            Case::invalidValue);
    }

    void roundTrip()
    {
        const QUuid id(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
        // The values sit at edges: a string that needs escaping, integers beyond the exact range
        // of a double, both qint64 limits, 0.1 + 0.2 with its long decimal form, and 5e-324, the
        // smallest positive double.
        Json::ObjectWriter writer;
        writer.setString("name", QString::fromUtf8("Grüezi \"du\"\n/\\"))
            .setOptionalString("subtitle", std::nullopt)
            .setOptionalString("empty", QString())
            .setBool("watched", false)
            .setOptionalBool("hidden", std::nullopt)
            .setInteger("big", 9007199254740993LL)
            .setInteger("min", std::numeric_limits<qint64>::min())
            .setOptionalInteger("max", std::numeric_limits<qint64>::max())
            .setOptionalInteger("sortIndex", std::nullopt)
            .setDouble("rating", 0.1 + 0.2)
            .setDouble("whole", 4.0)
            .setOptionalDouble("tiny", 5e-324)
            .setUuid("id", id)
            .setOptionalUuid("folder", std::nullopt)
            .setInstantIso8601("createdAt", Instant(1709294400.75))
            .setOptionalInstantIso8601("timeshift", std::nullopt)
            .setInstantSeconds("updatedAt", Instant(1709294400.75))
            .setStrings("channelIDs", { "m3u-1", "m3u-2" })
            .setNested("target", [](Json::ObjectWriter &target) { target.setString("kind", "movie"); });

        // Setting nullopt writes no key at all, so subtitle, hidden, sortIndex, folder and
        // timeshift are missing. The key "empty" stays, because its optional does hold a string.
        QCOMPARE(writer.object().keys(),
            QStringList({ "big", "channelIDs", "createdAt", "empty", "id", "max", "min", "name", "rating", "target",
                "tiny", "updatedAt", "watched", "whole" }));
        QCOMPARE(writer.object().value("id").toString(), QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));

        for (const Json::Format format : { Json::Format::compact, Json::Format::pretty }) {
            const QByteArray bytes = Json::serialize(writer.object(), format);
            // Looks at the raw digits, since a number that went through a double could have lost
            // its last digit or switched to exponent notation. Reading alone would not show the
            // written form.
            QVERIFY(bytes.contains("9007199254740993"));
            QVERIFY(bytes.contains("-9223372036854775808"));
            const Json::ObjectReader json(Json::parseObject(bytes));
            // Layout must not influence content: both formats have to parse back to the object
            // that was written.
            QCOMPARE(json.object(), writer.object());
            QCOMPARE(json.requiredString("name"), QString::fromUtf8("Grüezi \"du\"\n/\\"));
            QCOMPARE(json.optionalString("subtitle"), std::nullopt);
            // The empty string comes back as a present value, not as absent, so the distinction
            // made when writing survives the text form.
            QCOMPARE(json.optionalString("empty"), std::optional<QString>(QString()));
            QCOMPARE(json.requiredBool("watched"), false);
            QCOMPARE(json.requiredInteger("big"), 9007199254740993LL);
            QCOMPARE(json.requiredInteger("min"), std::numeric_limits<qint64>::min());
            QCOMPARE(json.optionalInteger("max"), std::optional<qint64>(std::numeric_limits<qint64>::max()));
            QCOMPARE(json.requiredDouble("rating"), 0.1 + 0.2);
            QCOMPARE(json.requiredDouble("whole"), 4.0);
            QCOMPARE(json.optionalDouble("tiny"), std::optional<double>(5e-324));
            QCOMPARE(json.requiredUuid("id"), id);
            // ISO 8601 keeps whole seconds; plain seconds keep the fraction.
            QCOMPARE(json.requiredInstantIso8601("createdAt"), Instant(1709294400.0));
            QCOMPARE(json.requiredInstantSeconds("updatedAt"), Instant(1709294400.75));
            QCOMPARE(json.requiredArray("channelIDs").strings(), QStringList({ "m3u-1", "m3u-2" }));
            QCOMPARE(json.requiredObject("target").requiredString("kind"), QStringLiteral("movie"));
        }
    }

    // Qt's reader drops a raw U+FEFF at the start of a string, so it is written escaped.
    void byteOrderMarkSurvives()
    {
        const QString mark(QChar(0xFEFF));
        Json::ObjectWriter writer;
        // The mark is placed in front of text, alone, inside text, in a key and in an array
        // element. Lost at the start it would silently change the password, and alone it would
        // leave an empty string.
        writer.setString("password", mark + QStringLiteral("geheim"))
            .setString("alone", mark)
            .setString("inside", QStringLiteral("a") + mark + QStringLiteral("b"))
            .setString(mark + QStringLiteral("key"), QStringLiteral("v"))
            .setStrings("list", { mark });
        for (const Json::Format format : { Json::Format::compact, Json::Format::pretty }) {
            const QByteArray bytes = Json::serialize(writer.object(), format);
            // The raw UTF-8 form of the mark may not appear anywhere in the output, and the escape
            // is expected in lower-case hex.
            QVERIFY(!bytes.contains("\xEF\xBB\xBF"));
            QVERIFY(bytes.contains("\"\\ufeffgeheim\""));
            const Json::ObjectReader json(Json::parseObject(bytes));
            QCOMPARE(json.object(), writer.object());
            QCOMPARE(json.requiredString("password"), mark + QStringLiteral("geheim"));
            QCOMPARE(json.requiredString(mark + QStringLiteral("key")), QStringLiteral("v"));
        }
        // Repeats the check with an array at the top level, where no object key is involved.
        QCOMPARE(Json::parseArray(Json::serialize(QJsonArray { mark }, Json::Format::compact)), QJsonArray { mark });
    }

    void serializedForms()
    {
        Json::ObjectWriter writer;
        // The keys are set out of order on purpose. The output is sorted by character code, so the
        // capital "B" comes before "a" and "é" comes last.
        writer.setInteger("b", 2)
            .setStrings("a", { "x" })
            .setObject("c", QJsonObject())
            .setArray("d", QJsonArray())
            .setString("é", "ü")
            .setDouble("B", 1.5);
        // Compact output has no spaces and no final newline. Characters outside ASCII are written
        // as UTF-8, not as escapes.
        QCOMPARE(Json::serialize(writer.object(), Json::Format::compact),
            QByteArray(R"({"B":1.5,"a":["x"],"b":2,"c":{},"d":[],"é":"ü"})"));
        // The exact bytes are fixed: four spaces for a level, empty objects and arrays spread over
        // two lines, and a newline at the end.
        QCOMPARE(Json::serialize(writer.object(), Json::Format::pretty),
            QByteArray("{\n"
                       "    \"B\": 1.5,\n"
                       "    \"a\": [\n"
                       "        \"x\"\n"
                       "    ],\n"
                       "    \"b\": 2,\n"
                       "    \"c\": {\n"
                       "    },\n"
                       "    \"d\": [\n"
                       "    ],\n"
                       "    \"é\": \"ü\"\n"
                       "}\n"));
        QCOMPARE(Json::serialize(QJsonArray { 1, "a" }, Json::Format::compact), QByteArray(R"([1,"a"])"));
    }

    void parsing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asObject");
        // Holds an error case as int, or -1 when parsing should succeed. The asObject column
        // chooses between parseObject and parseArray.
        QTest::addColumn<int>("errorCase");

        QTest::newRow("object") << QByteArray(R"( {"a":1} )") << true << -1;
        QTest::newRow("array") << QByteArray(R"([1,2])") << false << -1;
        QTest::newRow("empty") << QByteArray() << true << int(Case::dataCorrupted);
        QTest::newRow("unterminated") << QByteArray(R"({"a":1)") << true << int(Case::dataCorrupted);
        QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})") << true << int(Case::dataCorrupted);
        QTest::newRow("garbage after") << QByteArray(R"({} x)") << true << int(Case::dataCorrupted);
        // The byte 0xFF does not occur in valid UTF-8, so the text is refused instead of being
        // repaired with a replacement character.
        QTest::newRow("invalid utf-8") << QByteArray("{\"a\":\"\xff\"}") << true << int(Case::dataCorrupted);
        // The syntax is correct, but the largest double is about 1.8e308. The number is refused
        // rather than turned into infinity.
        QTest::newRow("number beyond double") << QByteArray(R"({"a":1e400})") << true << int(Case::dataCorrupted);
        // A lone scalar at the top level counts as invalid data, whereas a container of the other
        // kind, as in the next two rows, is a type mismatch.
        QTest::newRow("scalar") << QByteArray(R"("text")") << true << int(Case::dataCorrupted);
        QTest::newRow("array where object") << QByteArray(R"([])") << true << int(Case::typeMismatch);
        QTest::newRow("object where array") << QByteArray(R"({})") << false << int(Case::typeMismatch);
    }

    void parsing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asObject);
        QFETCH(int, errorCase);
        try {
            if (asObject)
                Json::parseObject(bytes);
            else
                Json::parseArray(bytes);
            // Reached only if nothing was thrown, so a row that expects an error fails here.
            QCOMPARE(errorCase, -1);
        } catch (const JsonError &error) {
            QCOMPARE(int(error.errorCase()), errorCase);
            // The fault concerns the document as a whole, so there is no key to name. The fixed
            // opening of the message is checked for invalid data only, as a type mismatch has its
            // own wording.
            QVERIFY(error.codingPath().isEmpty());
            if (error.errorCase() == Case::dataCorrupted)
                QVERIFY(error.description().startsWith(QStringLiteral("The given data was not valid JSON")));
        }
    }

    void exactInteger()
    {
        QCOMPARE(Json::exactInteger(QJsonValue(qint64(0))), std::optional<qint64>(0));
        // Negative zero equals zero and has no fraction, so it becomes a plain 0.
        QCOMPARE(Json::exactInteger(QJsonValue(-0.0)), std::optional<qint64>(0));
        QCOMPARE(Json::exactInteger(QJsonValue(2.0)), std::optional<qint64>(2));
        QCOMPARE(Json::exactInteger(QJsonValue(0.5)), std::nullopt);
        // This double is exactly 2^63, one more than qint64 can hold. Converting it would be
        // undefined behaviour in C++, so the range has to be checked first.
        QCOMPARE(Json::exactInteger(QJsonValue(9223372036854775808.0)), std::nullopt);
        // Text, bool and null give nullopt instead of a converted number. This function does not
        // throw; the typed readers are the ones that turn a bad number into an error.
        QCOMPARE(Json::exactInteger(QJsonValue(QStringLiteral("1"))), std::nullopt);
        QCOMPARE(Json::exactInteger(QJsonValue(true)), std::nullopt);
        QCOMPARE(Json::exactInteger(QJsonValue()), std::nullopt);
        // The last value of a key given twice is the one that counts.
        QCOMPARE(Json::ObjectReader(Json::parseObject(R"({"a":1,"a":2})")).requiredInteger("a"), 2);
    }

    void tolerantReadingAccess()
    {
        const Json::ObjectReader json(Json::parseObject(R"({"tileSize":5,"homeOrder":null})"));
        // isAbsent treats a null and a missing key alike, so a caller that tolerates gaps can ask
        // first and avoid an exception.
        QVERIFY(json.isAbsent("homeOrder"));
        QVERIFY(json.isAbsent("missing"));
        QVERIFY(!json.isAbsent("tileSize"));
        QVERIFY(json.value("tileSize").value().isDouble());
        // A missing key read through value() still fails as missing, with its path.
        const JsonError error = expectError([&] { json.value("accent").toString(); });
        QCOMPARE(error.errorCase(), Case::keyNotFound);
        QCOMPARE(error.codingPath(), QStringList { "accent" });
        const Json::ArrayReader list(QJsonArray { 1, 2 }, { "homeOrder" });
        // Results come back in element order, with the list type taken from what the lambda
        // returns: 1 and 2 become 10 and 20.
        QCOMPARE(list.map([](const Json::ValueReader &v) { return v.toInteger() * 10; }), QList<qint64>({ 10, 20 }));
    }
};

// Starts the tests with a QCoreApplication, which needs no display. The include after it brings in
// the moc output for the class defined in this source file.
QTEST_GUILESS_MAIN(JsonTest)
#include "JsonTest.moc"
