/*
 * Checks how film and series records compare, hash and pass through JSON, and how a list of
 * seasons is stored as column text. Two small builders supply records holding only the required
 * fields, and each test changes what it needs before comparing. The JSON tests write a record to
 * an object or to text, read it back and expect an equal value. The strict-reading tests go the
 * other way, feeding hand-written JSON and expecting either a JsonError with the path of the bad
 * key or, for column text, an empty optional. Tests share no state, so they may run in any order.
 */
#include "Core/Records/MovieDetail.h"
#include "Core/Records/Season.h"
#include "Core/Records/SeriesDetail.h"
#include "Core/Records/VODItem.h"
#include "tests/support/RecordJson.h"
#include "tests/support/TestUrl.h"

#include <QtTest>

using namespace RecordJson;

namespace {

// The optional fields are left unset on purpose: the test of the written keys relies on plot,
// duration, image and stream being absent. The title follows the number, so episode(12, 1, 3) is
// called "Folge 3".
Episode episode(qint64 id, qint64 season, qint64 number)
{
    // Designated initialisers must follow the order in which the fields are declared, so
    // reordering the record's fields stops this from compiling.
    return Episode {
        .id = id,
        .seasonNumber = season,
        .episodeNumber = number,
        .title = QStringLiteral("Folge %1").arg(number),
        .containerExtension = QStringLiteral("mkv"),
    };
}

// Sets the four fields that itemRoundTrip expects as the complete key set of a bare item. Setting
// another one here would change that expectation.
VODItem movie(qint64 sourceID)
{
    return VODItem {
        .kind = VODKind::movie,
        .sourceID = sourceID,
        .name = QStringLiteral("Der Film"),
        .groupName = QStringLiteral("Action"),
    };
}

} // namespace

class VODRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row added here.
    void kindRawValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::newRow("movie") << "movie" << int(VODKind::movie);
        QTest::newRow("series") << "series" << int(VODKind::series);
        // Raw values match exactly: a capital letter, an empty text or a trailing blank gives no
        // kind rather than a near match.
        QTest::newRow("capital") << "Movie" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank after") << "series " << -1;
        QTest::newRow("episode") << "episode" << -1;
    }

    void kindRawValues()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        const auto read = VODKind::fromRawValue(text);
        // Works because the kinds convert to numbers from zero up, which leaves -1 free to mean
        // that nothing may be read.
        QCOMPARE(read.has_value(), kind >= 0);
        if (read) {
            QCOMPARE(int(read->value()), kind);
            QCOMPARE(read->rawValue(), text);
        }
        QCOMPARE(VODKind::allCases(), (QList<VODKind> { VODKind::movie, VODKind::series }));
    }

    void itemIdentityAndEquality()
    {
        VODItem film = movie(1234);
        VODItem series = film;
        // Source number and all other fields stay the same, so only the kind can tell the two
        // apart. It is part of the id, which keeps film 1234 and series 1234 from colliding.
        series.kind = VODKind::series;
        QCOMPARE(film.id(), QStringLiteral("movie-1234"));
        QCOMPARE(series.id(), QStringLiteral("series-1234"));
        QVERIFY(film != series);
        // The first hyphen is the separator and the second is the minus sign of -7.
        QCOMPARE(movie(-7).id(), QStringLiteral("movie--7"));

        VODItem rated = film;
        rated.rating = 4.5;
        QVERIFY(rated != film);

        // Numeric comparison: zero and negative zero are the same rating and must hash alike.
        VODItem zero = film;
        zero.rating = 0.0;
        VODItem negativeZero = film;
        negativeZero.rating = -0.0;
        QCOMPARE(zero, negativeZero);
        QCOMPARE(qHash(zero), qHash(negativeZero));

        VODItem twoSeasons = film;
        twoSeasons.kind = VODKind::series;
        // Both lists hold the same two seasons, one of them empty, so only their order differs.
        // Order counts in the comparison.
        twoSeasons.seasons = QList<Season> { Season { 1, { episode(1, 1, 1) } }, Season { 2, {} } };
        VODItem swapped = twoSeasons;
        swapped.seasons = QList<Season> { Season { 2, {} }, Season { 1, { episode(1, 1, 1) } } };
        QVERIFY(twoSeasons != swapped);
        VODItem noSeasons = twoSeasons;
        // An empty list and no list at all are different values, so code must not turn one into
        // the other.
        noSeasons.seasons = QList<Season> {};
        VODItem absentSeasons = twoSeasons;
        absentSeasons.seasons = std::nullopt;
        QVERIFY(noSeasons != absentSeasons);
        // Hashes a separate copy, so the result has to depend on the contents, including the
        // nested seasons and episodes, and not on the object's address.
        QCOMPARE(qHash(twoSeasons), qHash(VODItem(twoSeasons)));

        QCOMPARE((Season { 3, {} }).id(), qint64(3));
    }

    void detailEquality()
    {
        const SeriesDetail bare {
            .plot = QStringLiteral("Plot"), .rating = 7.5, .backdropURL = url("http://img.example/b.jpg"), .seasons = {}
        };
        SeriesDetail same = bare;
        QCOMPARE(same, bare);
        QCOMPARE(qHash(same), qHash(bare));
        // Even a season without episodes makes the detail differ from one with no seasons.
        same.seasons.append(Season { 1, {} });
        QVERIFY(same != bare);

        MovieDetail detail;
        MovieDetail withExtension = detail;
        withExtension.containerExtension = QStringLiteral("mkv");
        QVERIFY(detail != withExtension);
        // Clearing the extension again must bring back the hash of a detail that never had one, so
        // no trace of the earlier value may remain.
        withExtension.containerExtension = std::nullopt;
        QCOMPARE(qHash(detail), qHash(withExtension));
    }

    void episodeWrittenWithoutOptionals()
    {
        const Episode bare = episode(12, 1, 3);
        const QJsonObject object = written(bare);
        // Absent optionals leave out their key instead of writing null, so exactly the five
        // required keys appear.
        QCOMPARE(
            sortedKeys(object), (QStringList { "containerExtension", "episodeNumber", "id", "seasonNumber", "title" }));
        QCOMPARE(Episode::readJson(Json::ObjectReader(object)), bare);
    }

    void itemRoundTrip()
    {
        // The id is 2^53 + 1, the first whole number a double cannot hold. If it passed through a
        // double on the way it would come back as 9007199254740992 and the comparison would fail.
        Episode full = episode(9007199254740993, 2, 10);
        full.plot = QStringLiteral("Es geht weiter.");
        full.durationSeconds = 2700;
        // One address has a raw space and the next an escaped one, so both spellings have to
        // survive being written and read.
        full.imageURL = url("http://img.example/still 1.jpg");
        full.streamURL = url("http://cdn.example/series/9007199254740993.mkv?token=a%20b");
        // Fills the fields with awkward values: the lowest 64-bit number as source, a poster path
        // in mixed case, and fractions such as .125 and .25 that binary floating point holds
        // exactly, so strict equality is fair after the trip through text.
        const VODItem item {
            .kind = VODKind::series,
            .sourceID = std::numeric_limits<qint64>::min(),
            .name = QStringLiteral("Die Serie"),
            .posterURL = url("http://img.example/Poster.JPG"),
            .groupName = QStringLiteral("Krimi"),
            .rating = 8.25,
            .year = QStringLiteral("2019"),
            .containerExtension = QStringLiteral("mkv"),
            .addedAt = Instant(1700000000.125),
            .streamURL = url("http://cdn.example/s"),
            .seasons = QList<Season> { Season { 2, { full, episode(7, 2, 11) } }, Season { 1, {} } },
        };
        // Goes through real text, not just the object, so number formatting and parsing are
        // covered too.
        const QByteArray text = Json::serialize(written(item), Json::Format::compact);
        QCOMPARE(VODItem::readJson(Json::ObjectReader(Json::parseObject(text))), item);

        const VODItem bare = movie(1);
        QCOMPARE(sortedKeys(written(bare)), (QStringList { "groupName", "kind", "name", "sourceID" }));
        QCOMPARE(VODItem::readJson(Json::ObjectReader(written(bare))), bare);
    }

    void itemReadIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("path");
        // Holds the required keys apart from kind, so that each row adds its own. Rows that spoil
        // or omit one of these keys spell out the whole object instead, which avoids a duplicate
        // key.
        const QByteArray base = R"("sourceID": 1, "name": "N", "groupName": "G")";
        QTest::newRow("kind capital") << QByteArray(R"({"kind": "Movie", )" + base + "}") << QStringList { "kind" };
        QTest::newRow("kind missing") << QByteArray("{" + base + "}") << QStringList { "kind" };
        QTest::newRow("groupName missing")
            << QByteArray(R"({"kind": "movie", "sourceID": 1, "name": "N"})") << QStringList { "groupName" };
        QTest::newRow("rating as text") << QByteArray(R"({"kind": "movie", "rating": "4.5", )" + base + "}")
                                        << QStringList { "rating" };
        QTest::newRow("sourceID fraction")
            << QByteArray(R"({"kind": "movie", "sourceID": 1.5, "name": "N", "groupName": "G"})")
            << QStringList { "sourceID" };
        QTest::newRow("poster not an address")
            << QByteArray(R"({"kind": "movie", "posterURL": "1x:poster", )" + base + "}")
            << QStringList { "posterURL" };
        // The episode has only an id, so several keys are missing, and the path must name
        // seasonNumber as the first one noticed. Array positions appear in the path as "Index 0".
        // Changing the order in which an episode reads its keys would change this result.
        QTest::newRow("bad episode inside")
            << QByteArray(R"({"kind": "series", "seasons": [{"number": 1, "episodes": [{"id": 1}]}], )" + base + "}")
            << QStringList { "seasons", "Index 0", "episodes", "Index 0", "seasonNumber" };
    }

    void itemReadIsStrict()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, path);
        try {
            VODItem::readJson(Json::ObjectReader(Json::parseObject(json)));
            // Reached only if nothing was thrown; without it, a reader that accepts bad input
            // would pass unnoticed.
            QFAIL("read succeeded");
        } catch (const JsonError &error) {
            QCOMPARE(error.codingPath(), path);
        }
    }

    void seasonsColumn_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        // Leaves out id and containerExtension because those are what the rows vary or drop.
        const QByteArray episodeKeys = R"("seasonNumber": 1, "episodeNumber": 2, "title": "T")";
        QTest::newRow("empty list") << QByteArray("[]") << true;
        QTest::newRow("minimal") << QByteArray(
            R"([{"number": 1, "episodes": [{"id": 12, )" + episodeKeys + R"(, "containerExtension": "mp4"}]}])")
                                 << true;
        // Null in an optional field reads as absent, and unknown keys are ignored at both the
        // season and the episode level.
        QTest::newRow("nulls and unknown keys") << QByteArray(
            R"([{"number": 1, "extra": true, "episodes": [{"id": 12, "durationSeconds": null, "plot": null, )"
            + episodeKeys + R"(, "containerExtension": "mp4", "rating": 5}]}])")
                                                << true;
        QTest::newRow("largest id") << QByteArray(R"([{"number": 1, "episodes": [{"id": 9223372036854775807, )"
            + episodeKeys + R"(, "containerExtension": "mp4"}]}])")
                                    << true;
        // The first episode is complete and only the second lacks its extension, yet the whole
        // list is refused: a bad episode is not skipped.
        QTest::newRow("extension missing") << QByteArray(R"([{"number": 1, "episodes": [{"id": 1, )" + episodeKeys
            + R"(, "containerExtension": "mp4"},
                            {"id": 2, )"
            + episodeKeys + R"(}]}])") << false;
        QTest::newRow("id as text") << QByteArray(
            R"([{"number": 1, "episodes": [{"id": "12", )" + episodeKeys + R"(, "containerExtension": "mp4"}]}])")
                                    << false;
        QTest::newRow("id fraction") << QByteArray(
            R"([{"number": 1, "episodes": [{"id": 12.5, )" + episodeKeys + R"(, "containerExtension": "mp4"}]}])")
                                     << false;
        // One above the largest signed 64-bit value, which the "largest id" row accepts. It must
        // be refused, not wrapped or rounded.
        QTest::newRow("id beyond 64 bits") << QByteArray(R"([{"number": 1, "episodes": [{"id": 9223372036854775808, )"
            + episodeKeys + R"(, "containerExtension": "mp4"}]}])")
                                           << false;
        QTest::newRow("plot of wrong kind") << QByteArray(R"([{"number": 1, "episodes": [{"id": 1, "plot": 3, )"
            + episodeKeys + R"(, "containerExtension": "mp4"}]}])")
                                            << false;
        QTest::newRow("image not an address")
            << QByteArray(R"([{"number": 1, "episodes": [{"id": 1, "imageURL": "http://[::1/x", )" + episodeKeys
                   + R"(, "containerExtension": "mp4"}]}])")
            << false;
        // A season must carry its episodes key even when it has none to list; a missing key is not
        // taken as an empty list.
        QTest::newRow("episodes missing") << QByteArray(R"([{"number": 1}])") << false;
        QTest::newRow("season number as text") << QByteArray(R"([{"number": "1", "episodes": []}])") << false;
        QTest::newRow("object instead of list") << QByteArray(R"({"number": 1, "episodes": []})") << false;
        QTest::newRow("not JSON") << QByteArray("[{") << false;
    }

    void seasonsColumn()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        // The two readers must agree: for text where this one returns nothing, readJsonList
        // throws.
        const std::optional<QList<Season>> read = Season::fromColumnText(json);
        QCOMPARE(read.has_value(), readable);
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(JsonError, Season::readJsonList(json));
            // Leaves before the optional is dereferenced below, since it is empty here.
            return;
        }
        // What reads back writes again into text that reads back equal.
        QCOMPARE(Season::fromColumnText(Season::columnText(*read)), read);
    }

    void seasonsColumnValues()
    {
        // Checks single values rather than equality of records, so a loss that happens alike on
        // writing and reading cannot hide. The id again lies beyond what a double can hold
        // exactly.
        const QByteArray json = R"([{"number": 3, "episodes": [{"id": 9007199254740993, "seasonNumber": 3,
            "episodeNumber": 1, "title": "T", "durationSeconds": null, "containerExtension": "avi",
            "streamURL": "http://h.example/series/u/p/9007199254740993.avi"}]}])";
        const QList<Season> seasons = Season::readJsonList(json);
        QCOMPARE(seasons.size(), 1);
        const Episode &first = seasons.first().episodes.first();
        QCOMPARE(first.id, qint64(9007199254740993));
        QCOMPARE(first.durationSeconds, std::nullopt);
        QCOMPARE(first.streamURL->text(), QStringLiteral("http://h.example/series/u/p/9007199254740993.avi"));

        // No seasons store no value; an empty list stays an empty list.
        QCOMPARE(Season::columnText(std::nullopt), std::nullopt);
        QCOMPARE(Season::fromColumnText(std::nullopt), std::nullopt);
        QCOMPARE(Season::columnText(QList<Season> {}), std::optional<QByteArray>("[]"));

        const Season empty { 4, {} };
        const QJsonObject object = written(empty);
        // The empty list has to be written out, because the reader refuses a season without this
        // key.
        QCOMPARE(object.value(QStringLiteral("episodes")), QJsonValue(QJsonArray()));
        QCOMPARE(Season::readJson(Json::ObjectReader(object)), empty);
    }
};

QTEST_GUILESS_MAIN(VODRecordsTest)
#include "VODRecordsTest.moc"
