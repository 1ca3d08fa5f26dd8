/*
 * Checks how playback targets are made from catalogue items and episodes, and how the watch
 * progress records that hold them compare, compute and pass through JSON. Helpers at the top build
 * records with fixed values; the tests change a few fields and compare the outcome. A progress
 * record takes its identity from the key of its target, and a read error inside the target is
 * reported with "target" as the first path element. For tests with a table, Qt calls the _data
 * function first and then runs the test once per row.
 */
#include "Core/Records/PlaybackTarget.h"

#include "Core/Records/Episode.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "tests/support/RecordJson.h"
#include "tests/support/TestUrl.h"

#include <QtTest>

#include <limits>

using namespace RecordJson;

namespace {

// The expected targets in forMovie() and forEpisode() repeat these literals, so a changed value
// here has to be changed there too.
VODItem item(VODKind kind, std::optional<QString> extension)
{
    return VODItem {
        .kind = kind,
        .sourceID = 1234,
        .name = QStringLiteral("X"),
        .posterURL = url("http://img.example/poster.jpg"),
        .groupName = QStringLiteral("Drama"),
        .rating = 6.5,
        .year = QStringLiteral("2001"),
        .containerExtension = std::move(extension),
        .addedAt = Instant(1700000000),
        .streamURL = url("http://cdn.example/movie/1234.mkv"),
    };
}

// The ID 5678 differs from the item's 1234, which lets forEpisode() tell the stream ID from the
// series ID. No stream address is set, so a target made from this episode has no direct address
// either.
Episode episode(std::optional<Url> image)
{
    return Episode {
        .id = 5678,
        .seasonNumber = 2,
        .episodeNumber = 10,
        .title = QStringLiteral("Die Rückkehr"),
        .plot = QStringLiteral("Plot"),
        .durationSeconds = 2400,
        .imageURL = std::move(image),
        .containerExtension = QStringLiteral("avi"),
    };
}

// Fields not named here keep their defaults. forMovie() starts from this small target and fills in
// the rest by hand.
PlaybackTarget target(PlaybackTarget::Kind kind, qint64 streamID)
{
    return PlaybackTarget {
        .kind = kind,
        .streamID = streamID,
        .containerExtension = QStringLiteral("mp4"),
        .title = QStringLiteral("T"),
    };
}

} // namespace

class PlaybackTargetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys()
    {
        // Both targets carry the same number on purpose: the kind is part of the key, so a film
        // and an episode with ID 1234 stay apart.
        const PlaybackTarget film = target(PlaybackTarget::Kind::movie, 1234);
        const PlaybackTarget episode = target(PlaybackTarget::Kind::episode, 1234);
        QCOMPARE(film.key(), QStringLiteral("movie-1234"));
        QCOMPARE(episode.key(), QStringLiteral("episode-1234"));
        QCOMPARE(film.id(), film.key());
        QCOMPARE(target(PlaybackTarget::Kind::movie, 7).key(), QStringLiteral("movie-7"));

        QCOMPARE(PlaybackTarget::Kind::fromRawValue(u"episode"), PlaybackTarget::Kind::episode);
        // A series is a catalogue kind but nothing that can be played as such, so it has no target
        // kind. The next line shows that case matters as well.
        QCOMPARE(PlaybackTarget::Kind::fromRawValue(u"series"), std::nullopt);
        QCOMPARE(PlaybackTarget::Kind::fromRawValue(u"Movie"), std::nullopt);
        QCOMPARE(PlaybackTarget::defaultContainerExtension, u"mp4");
    }

    void forMovie()
    {
        // A series item gives no target, so callers have to test the result before they
        // dereference it. The calls below can skip that test because they pass movies.
        QCOMPARE(PlaybackTarget::forMovie(item(VODKind::series, QStringLiteral("mkv"))), std::nullopt);

        const PlaybackTarget withExtension = *PlaybackTarget::forMovie(item(VODKind::movie, QStringLiteral("mkv")));
        QCOMPARE(withExtension.containerExtension, QStringLiteral("mkv"));
        // An item without an extension gets mp4, the same default that keys() checks.
        const PlaybackTarget withoutExtension = *PlaybackTarget::forMovie(item(VODKind::movie, std::nullopt));
        QCOMPARE(withoutExtension.containerExtension, QStringLiteral("mp4"));

        PlaybackTarget expected = target(PlaybackTarget::Kind::movie, 1234);
        // The item's name becomes the title and its stream address becomes the direct address;
        // poster and group keep their meaning.
        expected.containerExtension = QStringLiteral("mkv");
        expected.title = QStringLiteral("X");
        expected.posterURL = url("http://img.example/poster.jpg");
        expected.groupName = QStringLiteral("Drama");
        expected.directURL = url("http://cdn.example/movie/1234.mkv");
        QCOMPARE(withExtension, expected);

        // Only the movie's own fields reach JSON.
        QCOMPARE(sortedKeys(written(withExtension)),
            (QStringList { "containerExtension", "directURL", "groupName", "kind", "posterURL", "streamID", "title" }));
    }

    void forEpisode()
    {
        const VODItem series = item(VODKind::series, std::nullopt);
        // The episode has no image, so the series poster takes its place. The stream ID is the
        // episode's 5678, while the item's 1234 moves to the series ID, and the subtitle joins
        // series name, season 2 and episode 10.
        const PlaybackTarget fallback = PlaybackTarget::forEpisode(episode(std::nullopt), series);
        const PlaybackTarget expected {
            .kind = PlaybackTarget::Kind::episode,
            .streamID = 5678,
            .containerExtension = QStringLiteral("avi"),
            .title = QStringLiteral("Die Rückkehr"),
            .subtitle = QStringLiteral("X \u00B7 S2 E10"),
            .posterURL = url("http://img.example/poster.jpg"),
            .seriesID = 1234,
            .groupName = QStringLiteral("Drama"),
            .seriesName = QStringLiteral("X"),
            .seasonNumber = 2,
            .episodeNumber = 10,
        };
        QCOMPARE(fallback, expected);

        Episode own = episode(url("http://img.example/still.jpg"));
        own.streamURL = url("http://cdn.example/e.avi");
        own.seasonNumber = 1;
        own.episodeNumber = 3;
        VODItem named = series;
        named.name = QStringLiteral("Die Serie");
        // With the series poster gone, the episode's still is the only picture left and has to be
        // the one used. Further down, noImage drops the still too, and the target must then have
        // no poster at all.
        named.posterURL = std::nullopt;
        // Any item is taken as the series, whatever its kind says.
        named.kind = VODKind::movie;
        const PlaybackTarget withImage = PlaybackTarget::forEpisode(own, named);
        QCOMPARE(withImage.subtitle, QStringLiteral("Die Serie \u00B7 S1 E3"));
        QCOMPARE(withImage.posterURL, url("http://img.example/still.jpg"));
        QCOMPARE(withImage.directURL, url("http://cdn.example/e.avi"));

        Episode noImage = own;
        noImage.imageURL = std::nullopt;
        QCOMPARE(PlaybackTarget::forEpisode(noImage, named).posterURL, std::nullopt);
    }

    // The rows fix the order of the decisions: a watched record gives 1 whatever its numbers say,
    // then a duration that is not finite and positive gives 0, and only then is position /
    // duration taken and limited to 0 through 1.
    void fraction_data()
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<bool>("watched");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("fraction");
        QTest::newRow("watched without duration") << true << 0.0 << 0.0 << 1.0;
        // 10 / 120 would be about 0.08, but the watched flag wins.
        QTest::newRow("watched at the start") << true << 10.0 << 120.0 << 1.0;
        QTest::newRow("no duration") << false << 30.0 << 0.0 << 0.0;
        QTest::newRow("negative duration") << false << 30.0 << -10.0 << 0.0;
        QTest::newRow("quarter") << false << 30.0 << 120.0 << 0.25;
        // 150 / 120 is 1.25 and is cut to 1; in the next row -5 / 120 is raised to 0.
        QTest::newRow("past the end") << false << 150.0 << 120.0 << 1.0;
        QTest::newRow("before the start") << false << -5.0 << 120.0 << 0.0;
        // The constructor stores a NaN position as 0, so this counts as 0 / 120. The two rows
        // after it treat an unusable duration like a missing one.
        QTest::newRow("position not a number") << false << nan << 120.0 << 0.0;
        QTest::newRow("duration not a number") << false << 30.0 << nan << 0.0;
        QTest::newRow("infinite duration") << false << 30.0 << std::numeric_limits<double>::infinity() << 0.0;
    }

    void fraction()
    {
        QFETCH(bool, watched);
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(double, fraction);
        const WatchProgress progress(target(PlaybackTarget::Kind::movie, 1), position, duration, watched, Instant(0));
        // QCOMPARE allows a small relative difference between doubles, so a rounding error in the
        // last digits would not fail a row.
        QCOMPARE(progress.fraction(), fraction);
    }

    void nonFiniteValuesBecomeZero()
    {
        // The clean-up happens in the constructor: both a NaN position and a negative infinite
        // duration are already 0 when the fields are read.
        const WatchProgress progress(target(PlaybackTarget::Kind::movie, 1), std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::infinity(), false, Instant(1));
        QCOMPARE(progress.position, 0.0);
        QCOMPARE(progress.duration, 0.0);

        // A value set after creation is refused by the writer instead of becoming null.
        WatchProgress changed = progress;
        // Assigning the field goes past the constructor, so the infinity stays in the record until
        // it is written.
        changed.duration = std::numeric_limits<double>::infinity();
        try {
            written(changed);
            QFAIL("written");
        } catch (const JsonError &error) {
            QCOMPARE(error.errorCase(), JsonError::Case::invalidValue);
            // The position is still the 0 set by the constructor, so the duration is the sole
            // value the writer can object to, and the path must name it.
            QCOMPARE(error.codingPath(), QStringList { "duration" });
        }
    }

    void progressIdentity()
    {
        const PlaybackTarget film = target(PlaybackTarget::Kind::movie, 1234);
        const WatchProgress earlier(film, 30, 120, false, Instant(1000));
        // Instant keeps fractions of a second, so half a second makes the records unequal. Their
        // ID stays the same because it comes from the target and not from the time.
        const WatchProgress later(film, 30, 120, false, Instant(1000.5));
        QVERIFY(earlier != later);
        QCOMPARE(earlier.id(), later.id());
        QCOMPARE(earlier.id(), QStringLiteral("movie-1234"));
        // Equal records must have equal hashes, or lookups in a hash container would miss them; a
        // copy stands in for the equal record.
        QCOMPARE(qHash(earlier), qHash(WatchProgress(earlier)));

        // The kind reaches the progress ID through the target key, so an episode with the film's
        // number does not share its ID.
        const WatchProgress episode(target(PlaybackTarget::Kind::episode, 1234), 30, 120, false, Instant(1000));
        QVERIFY(episode.id() != earlier.id());
    }

    void progressRoundTrip()
    {
        // 1767225600 seconds after the epoch is midnight UTC on 1 January 2026, the text expected
        // below. The fractions .5 and .25 are exact in binary, so the final comparison needs no
        // tolerance.
        const WatchProgress progress(
            PlaybackTarget::forEpisode(episode(url("http://img.example/s.jpg")), item(VODKind::series, std::nullopt)),
            1234.5, 2400.25, true, Instant(1767225600));
        // Going through serialised text, and not just the JSON object, also covers how numbers and
        // the date are printed and parsed.
        const QByteArray text = Json::serialize(written(progress), Json::Format::pretty);
        const QJsonObject object = Json::parseObject(text);
        QCOMPARE(object.value(QStringLiteral("updatedAt")).toString(), QStringLiteral("2026-01-01T00:00:00Z"));
        QCOMPARE(WatchProgress::readJson(Json::ObjectReader(object)), progress);
    }

    void progressReadIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The path lists the keys from the outer object down to the bad value, so faults within
        // the target have two elements.
        QTest::addColumn<QStringList>("path");
        // This target and the date below are valid and shared between rows, so that a row has a
        // single fault and the expected path is unambiguous.
        const QByteArray movieTarget
            = R"("target": {"kind": "movie", "streamID": 1, "containerExtension": "mp4", "title": "T"})";
        const QByteArray date = R"("updatedAt": "2026-01-31T18:05:00Z")";
        QTest::newRow("watched missing") << QByteArray("{" + movieTarget + R"(, "position": 1, "duration": 2, )" + date
            + "}") << QStringList { "watched" };
        QTest::newRow("position as text")
            << QByteArray("{" + movieTarget + R"(, "position": "1", "duration": 2, "watched": false, )" + date + "}")
            << QStringList { "position" };
        // The date must be ISO 8601 text; a plain number of seconds is refused.
        QTest::newRow("date as seconds") << QByteArray(
            "{" + movieTarget + R"(, "position": 1, "duration": 2, "watched": false, "updatedAt": 5})")
                                         << QStringList { "updatedAt" };
        QTest::newRow("target kind series") << QByteArray(
            R"({"target": {"kind": "series", "streamID": 1, "containerExtension": "mp4", "title": "T"}, "position": 1, "duration": 2, "watched": false, )"
            + date + "}") << QStringList { "target", "kind" };
        QTest::newRow("target title missing") << QByteArray(
            R"({"target": {"kind": "movie", "streamID": 1, "containerExtension": "mp4"}, "position": 1, "duration": 2, "watched": false, )"
            + date + "}") << QStringList { "target", "title" };
        // A stream ID with a fraction is an error and is not rounded to 1 or 2.
        QTest::newRow("stream id fraction") << QByteArray(
            R"({"target": {"kind": "movie", "streamID": 1.5, "containerExtension": "mp4", "title": "T"}, "position": 1, "duration": 2, "watched": false, )"
            + date + "}") << QStringList { "target", "streamID" };
        // The port "8o" contains a letter, which makes the address invalid. Although the field may
        // be absent, a bad value fails the whole read instead of being dropped.
        QTest::newRow("direct address invalid") << QByteArray(
            R"({"target": {"kind": "movie", "streamID": 1, "containerExtension": "mp4", "title": "T", "directURL": "http://h:8o/"}, "position": 1, "duration": 2, "watched": false, )"
            + date + "}") << QStringList { "target", "directURL" };
    }

    void progressReadIsStrict()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, path);
        try {
            WatchProgress::readJson(Json::ObjectReader(Json::parseObject(json)));
            QFAIL("read succeeded");
        } catch (const JsonError &error) {
            // Just the path is compared here, not the error case, so a row passes with whatever
            // kind of JsonError is raised at that place.
            QCOMPARE(error.codingPath(), path);
        }
    }

    void optionalTargetFieldsReadAbsent()
    {
        // Null and a missing key both read as unset: subtitle and seasonNumber are null,
        // episodeNumber is absent. The unknown key is ignored, and a duration of 0 is accepted.
        const QByteArray json
            = R"({"target": {"kind": "episode", "streamID": 9007199254740993, "containerExtension": "mkv",
            "title": "T", "subtitle": null, "seriesID": 4, "seasonNumber": null, "unknown": [1]},
            "position": 10, "duration": 0, "watched": false, "updatedAt": "2026-01-31T18:05:00Z"})";
        const WatchProgress progress = WatchProgress::readJson(Json::ObjectReader(Json::parseObject(json)));
        // The number is 2^53 + 1, the first whole number a double cannot hold. Read through a
        // double it would end in 992, so this fails if the ID ever loses its integer path.
        QCOMPARE(progress.target.streamID, qint64(9007199254740993));
        QCOMPARE(progress.target.subtitle, std::nullopt);
        QCOMPARE(progress.target.seriesID, qint64(4));
        QCOMPARE(progress.target.seasonNumber, std::nullopt);
        QCOMPARE(progress.target.episodeNumber, std::nullopt);
        QCOMPARE(progress.updatedAt, *Instant::fromIso8601(QStringLiteral("2026-01-31T18:05:00Z")));
    }
};

QTEST_GUILESS_MAIN(PlaybackTargetTest)
#include "PlaybackTargetTest.moc"
