/*
 * Checks the guide value types EPGProgramme, EPGChannel and NowNext: airing and progress at the
 * edges of a time span, shifting in time, equality with hashing, and JSON in both directions. The
 * free helpers build sample programmes and turn a write or a failed read into a value that can be
 * compared. Table-driven slots come in pairs: Qt Test runs the _data slot first, then the slot of
 * the same name once for each row. The slots share no mutable state, so their order does not
 * matter.
 */
#include "Core/Records/EPGChannel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/NowNext.h"
#include "Core/Runtime/Json.h"

#include <QtTest>

#include <limits>

namespace {

const Instant kNoon(1704110400); // 2024-01-01 12:00:00 UTC

// Leaves the four optional fields unset. Start and stop are passed on unchecked, which lets the
// progress rows build empty, reversed and NaN-length programmes.
EPGProgramme programme(Instant start, Instant stop)
{
    return EPGProgramme { QStringLiteral("srf1.ch"), start, stop, QStringLiteral("Tagesschau"), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt };
}

// Fills all optional fields, so one lost in a copy, a shift or a JSON pass shows up as inequality.
// The quarter second in start is exact in binary and exposes a time format that keeps whole
// seconds only; the programme lasts 3599.75 seconds.
EPGProgramme fullProgramme()
{
    return EPGProgramme { QStringLiteral("srf1.ch"), Instant(1704110400.25), Instant(1704114000),
        QStringLiteral("Tagesschau"), QStringLiteral("Hauptausgabe"), QStringLiteral("Nachrichten aus aller Welt"),
        QStringLiteral("News"), Url::parse(QStringLiteral("https://img.example.net/epg/1.jpg?w=400&h=300")) };
}

// Returns the object before it becomes text, so tests can look at its keys or edit them and read
// the result back.
QJsonObject written(const EPGProgramme &programme)
{
    Json::ObjectWriter writer;
    programme.writeJson(writer);
    return writer.object();
}

// Turns a read into its error case, with nullopt meaning success. The record itself is dropped,
// and an exception of another type is not caught here and fails the test.
std::optional<JsonError::Case> readFailure(const QJsonObject &object)
{
    try {
        EPGProgramme::readJson(Json::ObjectReader(object));
    } catch (const JsonError &error) {
        return error.errorCase();
    }
    return std::nullopt;
}

} // namespace

// Qt Test finds the tests through the meta-object, so a function moved out of the private slots
// section would still compile but no longer run.
class GuideRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isAiring_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("airing");
        // The span is half open: start counts as airing, stop does not. With back-to-back
        // programmes, offset 3600 belongs to the later one alone, so no instant has two programmes
        // on air.
        QTest::newRow("one second before start") << -1.0 << false;
        QTest::newRow("at start") << 0.0 << true;
        QTest::newRow("inside") << 1800.0 << true;
        QTest::newRow("just before stop") << 3599.5 << true;
        QTest::newRow("at stop") << 3600.0 << false;
    }

    void isAiring()
    {
        // Name and type must match a column declared in the _data slot; a mismatch shows up at run
        // time, not when compiling.
        QFETCH(double, offset);
        QFETCH(bool, airing);
        QCOMPARE(programme(kNoon, kNoon.addingSeconds(3600)).isAiring(kNoon.addingSeconds(offset)), airing);
    }

    void progress_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("expected");
        // Progress is elapsed time over length, held within 0 and 1: 1800 / 3600 gives 0.5, -60 /
        // 3600 is raised to 0 and 7200 / 3600 is cut to 1.
        QTest::newRow("before start") << 3600.0 << -60.0 << 0.0;
        QTest::newRow("at start") << 3600.0 << 0.0 << 0.0;
        QTest::newRow("halfway") << 3600.0 << 1800.0 << 0.5;
        QTest::newRow("at stop") << 3600.0 << 3600.0 << 1.0;
        QTest::newRow("after stop") << 3600.0 << 7200.0 << 1.0;
        // Without a positive length the result is 0 at whatever instant. Clamping the quotient
        // would not achieve that: 0 / 0 is NaN, 100 / 0 is infinite and would become 1, and -1800
        // / -3600 is a plausible 0.5.
        QTest::newRow("stop equals start") << 0.0 << 0.0 << 0.0;
        QTest::newRow("stop equals start, later instant") << 0.0 << 100.0 << 0.0;
        QTest::newRow("stop before start") << -3600.0 << -1800.0 << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 10.0 << 0.0;
    }

    void progress()
    {
        QFETCH(double, length);
        QFETCH(double, offset);
        QFETCH(double, expected);
        QCOMPARE(programme(kNoon, kNoon.addingSeconds(length)).progress(kNoon.addingSeconds(offset)), expected);
    }

    void progressAtAnInstantThatIsNotANumber()
    {
        // The length is a valid 3600 here, so a guard on the length alone would let the NaN
        // through to the result.
        const Instant nan(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(programme(kNoon, kNoon.addingSeconds(3600)).progress(nan), 0.0);
    }

    void shifted_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("one hour later") << 3600.0;
        QTest::newRow("half an hour earlier") << -1800.0;
        QTest::newRow("fraction") << 0.5;
    }

    void shifted()
    {
        QFETCH(double, seconds);
        const EPGProgramme original = fullProgramme();
        const EPGProgramme moved = original.shifted(seconds);
        QCOMPARE(moved.start, original.start.addingSeconds(seconds));
        QCOMPARE(moved.stop, original.stop.addingSeconds(seconds));
        QCOMPARE(moved.stop.secondsSince(moved.start), original.stop.secondsSince(original.start));
        // With the original times put back, a remaining difference can only come from another
        // field that the shift changed.
        EPGProgramme rest = moved;
        rest.start = original.start;
        rest.stop = original.stop;
        QCOMPARE(rest, original);
        if (seconds == 0)
            QCOMPARE(moved, original);
    }

    void equalityAndHashing()
    {
        const EPGProgramme a = fullProgramme();
        EPGProgramme b = a;
        QCOMPARE(a, b);
        // Equal values must hash equally under the same seed, or QHash and QSet lookups would miss
        // them. Differing hashes are not asserted for unequal values, since collisions are
        // allowed.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(qHash(a, 7), qHash(b, 7));

        b.iconURL.reset();
        QVERIFY(a != b);
        b = a;
        b.description = QStringLiteral("Nachrichten aus aller Welt.");
        QVERIFY(a != b);
        b = a;
        // Doubles near 1.7e9 lie about 2.4e-7 apart, so adding 1e-6 really changes the start.
        // Equality therefore has no tolerance, not even for a microsecond.
        b.start = Instant(a.start.secondsSince1970 + 1e-6);
        QVERIFY(a != b);
        // An absent text and an empty one differ.
        b = a;
        b.subtitle = QString();
        EPGProgramme c = a;
        c.subtitle.reset();
        QVERIFY(b != c);

        const EPGChannel channel { QStringLiteral("a.b"), QStringLiteral("A"), std::nullopt };
        EPGChannel other = channel;
        QCOMPARE(channel, other);
        QCOMPARE(qHash(channel), qHash(other));
        other.iconURL = Url::parse(QStringLiteral("https://logo/a.png"));
        QVERIFY(channel != other);
        other = channel;
        other.displayName = QStringLiteral("a");
        QVERIFY(channel != other);
    }

    void nowNextEquality()
    {
        const NowNext empty { std::nullopt, std::nullopt };
        const NowNext onlyNext { std::nullopt, fullProgramme() };
        // The extra parentheses keep the comma inside the braces from splitting the macro
        // argument.
        QCOMPARE(empty, (NowNext { std::nullopt, std::nullopt }));
        QCOMPARE(qHash(empty), qHash(NowNext { std::nullopt, std::nullopt }));
        QVERIFY(empty != onlyNext);
        // The same programme as now or as next is not the same value.
        QVERIFY((NowNext { fullProgramme(), std::nullopt }) != onlyNext);
        QCOMPARE(qHash(onlyNext), qHash(NowNext { std::nullopt, fullProgramme() }));
    }

    void programmeJsonWithoutOptionals()
    {
        const EPGProgramme p = programme(kNoon, kNoon.addingSeconds(3600));
        const QJsonObject object = written(p);
        // Unset optionals leave out their key instead of writing null. QJsonObject hands out its
        // keys sorted, hence the alphabetical list.
        QCOMPARE(object.keys(), (QStringList { "channelID", "start", "stop", "title" }));
        QCOMPARE(EPGProgramme::readJson(Json::ObjectReader(object)), p);
    }

    void programmeJsonRoundTrip()
    {
        const EPGProgramme p = fullProgramme();
        // Passing through bytes also tests the text form: the fractional start and the query in
        // the icon address have to survive it.
        const QByteArray bytes = Json::serialize(written(p), Json::Format::compact);
        QCOMPARE(EPGProgramme::readJson(Json::ObjectReader(Json::parseObject(bytes))), p);
    }

    void programmeJsonReading_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("hasCategory");
        // The rows edit copies of this valid object, so the named change is what decides the
        // outcome.
        QJsonObject base = written(programme(kNoon, kNoon.addingSeconds(3600)));

        QJsonObject noTitle = base;
        noTitle.remove(QStringLiteral("title"));
        QTest::newRow("missing title fails") << noTitle << true << false;
        QJsonObject noStart = base;
        noStart.remove(QStringLiteral("start"));
        QTest::newRow("missing start fails") << noStart << true << false;
        QJsonObject nullChannel = base;
        nullChannel.insert(QStringLiteral("channelID"), QJsonValue::Null);
        QTest::newRow("null channel fails") << nullChannel << true << false;
        // Null counts as absent for an optional field, while the required channelID above fails on
        // it.
        QJsonObject nullCategory = base;
        nullCategory.insert(QStringLiteral("category"), QJsonValue::Null);
        QTest::newRow("null category is absent") << nullCategory << false << false;
        QJsonObject category = base;
        category.insert(QStringLiteral("category"), QStringLiteral("News"));
        category.insert(QStringLiteral("unknown"), 42);
        QTest::newRow("other keys ignored") << category << false << true;
        QJsonObject wrongKind = base;
        wrongKind.insert(QStringLiteral("subtitle"), 3);
        QTest::newRow("optional of the wrong kind fails") << wrongKind << true << false;
        QJsonObject badIcon = base;
        // A URL scheme may not start with a digit. A malformed optional address fails the whole
        // read instead of becoming absent.
        badIcon.insert(QStringLiteral("iconURL"), QStringLiteral("1http://x"));
        QTest::newRow("icon that is no address fails") << badIcon << true << false;
    }

    void programmeJsonReading()
    {
        QFETCH(QJsonObject, object);
        QFETCH(bool, fails);
        QFETCH(bool, hasCategory);
        QCOMPARE(readFailure(object).has_value(), fails);
        // The hasCategory column is looked at only for rows that read successfully; in failing
        // rows its value is a filler.
        if (!fails)
            QCOMPARE(EPGProgramme::readJson(Json::ObjectReader(object)).category.has_value(), hasCategory);
    }

    void channelJson()
    {
        const EPGChannel withIcon { QStringLiteral("srf1.ch"), QStringLiteral("SRF 1"),
            Url::parse(QStringLiteral("https://logo/srf1.png")) };
        const EPGChannel withoutIcon { QStringLiteral("a.b"), QStringLiteral("a.b"), std::nullopt };
        for (const EPGChannel &channel : { withIcon, withoutIcon }) {
            Json::ObjectWriter writer;
            channel.writeJson(writer);
            // The key must be missing without an icon, which the round trip alone would not show
            // if null also read as absent.
            QCOMPARE(writer.object().contains(QStringLiteral("iconURL")), channel.iconURL.has_value());
            QCOMPARE(EPGChannel::readJson(Json::ObjectReader(writer.object())), channel);
        }
        QCOMPARE(written(fullProgramme()).value(QStringLiteral("iconURL")).toString(),
            QStringLiteral("https://img.example.net/epg/1.jpg?w=400&h=300"));
        // An object holding just an id is refused; the id is not taken over as the display name.
        QVERIFY_THROWS_EXCEPTION(JsonError,
            EPGChannel::readJson(Json::ObjectReader(QJsonObject { { QStringLiteral("id"), QStringLiteral("x") } })));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(GuideRecordsTest)
#include "GuideRecordsTest.moc"
