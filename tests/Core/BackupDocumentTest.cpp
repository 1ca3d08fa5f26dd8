/*
 * Checks that a backup document survives being written to JSON and read back, and that unreadable
 * input is refused with the path of the offending member. Helpers build documents in memory and
 * small JSON texts. Some tests go through writeJson and readJson, others through fileData and
 * fromFileData, where the written bytes have to equal a stored file. Written dates keep whole
 * seconds only, so expected documents are rounded down where a fraction was lost. The tests share
 * no mutable state and can run in any order.
 */
#include "Core/Records/BackupDocument.h"

#include "Core/Runtime/Text.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Lets goldenFiles_data put whole documents into a QTest column and QFETCH take them out. The
// macro has to stand at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(BackupDocument)

namespace {

const QUuid kFirstID(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
const QUuid kSecondID(QStringLiteral("{00000000-0000-4000-8000-00000000002a}"));

PlaybackTarget movieTarget(qint64 streamID)
{
    return PlaybackTarget {
        .kind = PlaybackTarget::Kind::movie,
        .streamID = streamID,
        .containerExtension = QStringLiteral("mkv"),
        .title = QStringLiteral("Der Film"),
        .posterURL = Url::parse(QStringLiteral("http://img.example/p.jpg")),
        .groupName = QStringLiteral("Action"),
    };
}

BackupDocument sampleDocument()
{
    AppSettings settings;
    settings.accent = AccentChoice::green;
    settings.tileSize = TileSize::compact;
    settings.lockedGroups.insert(Text::uuidString(kFirstID), { QStringLiteral("live:Adult") });
    settings.hiddenHomeSections = { HomeSection::movies };

    // The ID is 2^53 + 1, the first whole number a double cannot hold. Were it to pass through a
    // double on the way, 9007199254740993 would come back as 9007199254740992 and the round trip
    // would fail.
    PlaybackTarget episode = movieTarget(9007199254740993);
    episode.kind = PlaybackTarget::Kind::episode;
    episode.subtitle = QStringLiteral("Die Serie \u00B7 S1 E2");
    episode.seriesID = 77;
    episode.seriesName = QStringLiteral("Die Serie");
    episode.directURL = Url::parse(QStringLiteral("http://cdn.example/series/77/2.mkv"));
    episode.seasonNumber = 1;
    episode.episodeNumber = 2;

    // One preference leaves its optional members out and the other sets them, so both forms make
    // the round trip. The times are whole seconds because a written date keeps no fraction, and
    // roundTrip compares without rounding.
    const ProfileBackup first {
        .profile = Profile { kFirstID, QStringLiteral("Zuhause"), ProfileKind::xtream, QStringLiteral("9f86d081") },
        .preferences = { Preference { QStringLiteral("channel:m3u-1"), true, 0, false, std::nullopt, std::nullopt },
            Preference { QStringLiteral("group:live:DE: News"), false, 0, true, QStringLiteral("Nachrichten"), 3 } },
        .folders = { ChannelFolder {
            kSecondID, QStringLiteral("Kinder"), { QStringLiteral("m3u-1"), QStringLiteral("m3u-2") } } },
        .progress = { WatchProgress(movieTarget(12), 610.5, 5400, false, Instant(1767225600)),
            WatchProgress(episode, 0, 0, true, Instant(1767225601)) },
    };
    const ProfileBackup second {
        .profile = Profile { kSecondID, QStringLiteral("Ferien"), ProfileKind::m3u, std::nullopt },
        .preferences = {},
        .folders = {},
        .progress = {},
    };
    return BackupDocument { 1, Instant(1767225700), settings, { first, second } };
}

QByteArray writtenFile(const BackupDocument &document)
{
    Json::ObjectWriter writer;
    document.writeJson(writer);
    return Json::serialize(writer.object(), Json::Format::pretty);
}

BackupDocument read(const QByteArray &json)
{
    return BackupDocument::readJson(Json::ObjectReader(Json::parseObject(json)));
}

// Builds the text of one profile entry with empty lists, leaving out the member named by the
// argument. A name that matches nothing leaves the text complete, so a misspelt one would produce
// a readable entry.
QByteArray minimalProfile(const QByteArray &without = {})
{
    QStringList members { R"("profile": {"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "N", "kind": "m3u"})",
        R"("preferences": [])", R"("folders": [])", R"("progress": [])" };
    // The prefix includes both quotation marks, so a member goes only when its whole name matches:
    // folders drops the folders list, while a shortened name such as prof drops nothing.
    if (!without.isEmpty())
        members.removeIf(
            [&](const QString &member) { return member.startsWith(u'"' + QString::fromUtf8(without) + u'"'); });
    return "{" + members.join(QStringLiteral(", ")).toUtf8() + "}";
}

// The documents that the files under tests/data/backup hold.
BackupDocument fullGolden()
{
    // goldenFiles compares the bytes written from this document with backup/full.json, so a value
    // changed here needs the same change in that file.
    const QUuid home(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
    const QUuid holidays(QStringLiteral("{0a000000-0000-4000-8000-00000000002a}"));

    AppSettings settings;
    settings.accent = AccentChoice::green;
    settings.appearance = AppearanceMode::light;
    settings.aspect = AspectMode::fill;
    settings.autoPlayNextEpisode = false;
    settings.bufferSeconds = 1.5;
    settings.epgOffsetMinutes = -30;
    settings.hiddenHomeSections = { HomeSection::movies, HomeSection::onAir };
    settings.homeOrder = HomeSection::normalizedOrder({ HomeSection::series });
    settings.lockedGroups.insert(
        Text::uuidString(home), { QStringLiteral("live:Erwachsene"), QStringLiteral("series:Krimi") });
    settings.lockedGroups.insert(Text::uuidString(holidays), { QStringLiteral("movie:Horror") });
    settings.resumeLastChannelOnLaunch = true;
    settings.showsChannelNames = false;
    settings.tileSize = TileSize::large;
    settings.timeZoneID = QStringLiteral("Europe/Zurich");

    PlaybackTarget episode;
    episode.kind = PlaybackTarget::Kind::episode;
    // Again 2^53 + 1: the file has to show its last digit, 3, which a detour through a double
    // would turn into 2.
    episode.streamID = 9007199254740993;
    episode.containerExtension = QStringLiteral("mkv");
    episode.title = QStringLiteral("Zweite Folge");
    episode.subtitle = QStringLiteral("Die Serie \u00B7 S1 E2");
    episode.posterURL = Url::parse(QStringLiteral("https://img.example.test/s/77.jpg"));
    episode.seriesID = 77;
    episode.groupName = QStringLiteral("Krimi");
    episode.seriesName = QStringLiteral("Die Serie");
    episode.directURL = Url::parse(QStringLiteral("http://cdn.example.test/series/77/2.mkv"));
    episode.seasonNumber = 1;
    episode.episodeNumber = 2;
    PlaybackTarget movie;
    movie.kind = PlaybackTarget::Kind::movie;
    movie.streamID = 12;
    movie.containerExtension = QStringLiteral("mp4");
    movie.title = QStringLiteral("Der Film");

    const ProfileBackup first {
        .profile = Profile { home, QStringLiteral("Zuhause"), ProfileKind::xtream,
            QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08") },
        .preferences = { Preference { QStringLiteral("channel:xtream-42"), true, 0, false, std::nullopt, std::nullopt },
            Preference { QStringLiteral("group:live:DE: News"), false, 2, true, QStringLiteral("Nachrichten"), 3 } },
        .folders = { ChannelFolder { QUuid(QStringLiteral("{0a000000-0000-4000-8000-0000000000f1}")),
            QStringLiteral("Kinder"), { QStringLiteral("m3u-1"), QStringLiteral("xtream-42") } } },
        // 20:15:05.750: the fraction is not written.
        .progress = { WatchProgress(episode, 610.5, 2700, false, Instant(1769804105.75)),
            WatchProgress(movie, 0, 0, true, Instant(1769673600)) },
    };
    const ProfileBackup second { Profile { holidays, QStringLiteral("Ferien"), ProfileKind::m3u, std::nullopt }, {}, {},
        {} };
    return BackupDocument { 1, Instant(1769882700), settings, { first, second } };
}

BackupDocument emptyGolden()
{
    return BackupDocument { 1, Instant(1740853805), AppSettings(), {} };
}

// Gives the document as it looks after a trip through the file: 1769804105.75 becomes 1769804105.
// It works on its own copy, so the caller's document keeps the fraction. createdAt is not touched,
// which is enough as long as the golden documents hold whole seconds there.
BackupDocument withWholeSeconds(BackupDocument document)
{
    for (ProfileBackup &profile : document.profiles) {
        for (WatchProgress &entry : profile.progress)
            entry.updatedAt = Instant(std::floor(entry.updatedAt.secondsSince1970));
    }
    return document;
}

} // namespace

class BackupDocumentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        const BackupDocument document = sampleDocument();
        const QByteArray file = writtenFile(document);
        QCOMPARE(read(file), document);

        const QJsonObject object = Json::parseObject(file);
        // 1767225600 is midnight UTC on 1 January 2026; the document is 100 seconds later, hence
        // 00:01:40.
        QCOMPARE(object.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-01-01T00:01:40Z"));
        const QJsonObject second = object.value(QStringLiteral("profiles")).toArray().at(1).toObject();
        // Empty lists are written, never left out.
        QCOMPARE(second.value(QStringLiteral("preferences")), QJsonValue(QJsonArray()));
        QCOMPARE(second.value(QStringLiteral("folders")), QJsonValue(QJsonArray()));
        QCOMPARE(second.value(QStringLiteral("progress")), QJsonValue(QJsonArray()));
    }

    // Each row pairs a text with the coding path of the JsonError it has to cause, from the
    // outermost member inwards. List positions appear as "Index n", counted from 0.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("failingPath"); // empty: readable
        // Has no outer braces, so rows can wrap it and append their own profiles. Its settings
        // text is also what reading searches for when it decides whether to compare with the
        // defaults.
        const QByteArray head = R"("version": 1, "createdAt": "2026-01-31T18:05:00Z", "settings": {})";
        QTest::newRow("no profiles") << QByteArray("{" + head + "}") << QStringList { "profiles" };
        QTest::newRow("empty profiles") << QByteArray("{" + head + R"(, "profiles": []})") << QStringList {};
        // Reading checks the type of the version, not its value: 2 and 0 are accepted, the text
        // "1" is not.
        QTest::newRow("newer version reads")
            << QByteArray(R"({"version": 2, "createdAt": "2026-01-31T18:05:00Z", "settings": {}, "profiles": []})")
            << QStringList {};
        QTest::newRow("version as text") << QByteArray(
            R"({"version": "1", "createdAt": "2026-01-31T18:05:00Z", "settings": {}, "profiles": []})")
                                         << QStringList { "version" };
        // 1769882700 is the same moment as 2026-01-31T18:05:00Z in the other rows, yet it is
        // refused because a date has to be text.
        QTest::newRow("date as seconds") << QByteArray(
            R"({"version": 1, "createdAt": 1769882700, "settings": {}, "profiles": []})")
                                         << QStringList { "createdAt" };
        QTest::newRow("settings missing")
            << QByteArray(R"({"version": 1, "createdAt": "2026-01-31T18:05:00Z", "profiles": []})")
            << QStringList { "settings" };
        // A wrong type or null inside the settings does not stop the read: a number for tileSize,
        // a text for homeOrder and null for accent are tolerated. The rows with "gold" and "zoom"
        // show the limit: a text that is no known choice fails the whole document.
        QTest::newRow("settings partly unreadable")
            << QByteArray(R"({"version": 1, "createdAt": "2026-01-31T18:05:00Z", "settings": {"tileSize": 1,)"
                          R"( "homeOrder": "x", "accent": null}, "profiles": []})")
            << QStringList {};
        QTest::newRow("accent no longer offered") << QByteArray(
            R"({"version": 1, "createdAt": "2026-01-31T18:05:00Z", "settings": {"accent": "gold"},)"
            R"( "profiles": []})") << QStringList { "settings", "accent" };
        QTest::newRow("version 0 reads") << QByteArray(
            R"({"version": 0, "createdAt": "2026-01-31T18:05:00Z", "settings": {}, "profiles": []})")
                                         << QStringList {};
        // Dates are read to the whole second only, matching the writer, which drops fractions.
        QTest::newRow("date with a fraction")
            << QByteArray(R"({"version": 1, "createdAt": "2026-01-31T18:05:00.750Z", "settings": {}, "profiles": []})")
            << QStringList { "createdAt" };
        QTest::newRow("settings unreadable") << QByteArray(
            R"({"version": 1, "createdAt": "2026-01-31T18:05:00Z", "settings": {"aspect": "zoom"},)"
            R"( "profiles": []})") << QStringList { "settings", "aspect" };
        QTest::newRow("complete profile")
            << QByteArray("{" + head + R"(, "profiles": [)" + minimalProfile() + "]}") << QStringList {};
        QTest::newRow("profile without folders") << QByteArray(
            "{" + head + R"(, "profiles": [)" + minimalProfile() + ", " + minimalProfile("folders") + "]}")
                                                 << QStringList { "profiles", "Index 1", "folders" };
        QTest::newRow("profile without preferences")
            << QByteArray("{" + head + R"(, "profiles": [)" + minimalProfile("preferences") + "]}")
            << QStringList { "profiles", "Index 0", "preferences" };
        // Two lists lie on the path, so "Index 0" appears twice: once for the profile, once for
        // the progress entry inside it.
        QTest::newRow("progress without watched")
            << QByteArray("{" + head + R"(, "profiles": [{"profile": {"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8",)"
                   + R"( "name": "N", "kind": "xtream"}, "preferences": [], "folders": [], "progress": [{"target":)"
                   + R"( {"kind": "movie", "streamID": 1, "containerExtension": "mp4", "title": "T"}, "position": 1,)"
                   + R"( "duration": 2, "updatedAt": "2026-01-31T18:05:00Z"}]}]})")
            << QStringList { "profiles", "Index 0", "progress", "Index 0", "watched" };
        QTest::newRow("progress dated with a fraction")
            << QByteArray("{" + head + R"(, "profiles": [{"profile": {"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8",)"
                   + R"( "name": "N", "kind": "xtream"}, "preferences": [], "folders": [], "progress": [{"target":)"
                   + R"( {"kind": "movie", "streamID": 1, "containerExtension": "mp4", "title": "T"}, "position": 1,)"
                   + R"( "duration": 2, "watched": true, "updatedAt": "2025-03-01T18:30:05.750Z"}]}]})")
            << QStringList { "profiles", "Index 0", "progress", "Index 0", "updatedAt" };
    }

    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, failingPath);
        try {
            const BackupDocument document = read(json);
            QVERIFY2(failingPath.isEmpty(), "read succeeded");
            // Looks for this exact spelling, spaces included. Rows with other settings, such as
            // the partly unreadable ones, are checked only for being read.
            if (json.contains("\"settings\": {}"))
                QCOMPARE(document.settings, AppSettings());
        } catch (const JsonError &error) {
            QCOMPARE(error.codingPath(), failingPath);
        }
    }

    void goldenFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<BackupDocument>("document");
        QTest::newRow("two profiles, every optional member") << "backup/full.json" << fullGolden();
        QTest::newRow("no profiles, default settings") << "backup/empty.json" << emptyGolden();
    }

    void goldenFiles()
    {
        QFETCH(QString, file);
        QFETCH(BackupDocument, document);
        const QByteArray golden = TestSupport::readFile(TestSupport::dataPath(file));
        // The comparison is byte for byte, so member order, indentation and the escaped slashes
        // count too.
        QCOMPARE(document.fileData(), golden);
        // The file has no fraction for the first progress entry of the full document, so the
        // document as built would not compare equal; the rounded copy does.
        QCOMPARE(BackupDocument::fromFileData(golden), withWholeSeconds(document));
        // Readers take the slash unescaped as well.
        QByteArray plain = golden;
        QCOMPARE(BackupDocument::fromFileData(plain.replace("\\/", "/")), withWholeSeconds(document));
    }

    void nullOptionalsReadAsAbsent()
    {
        QByteArray file = TestSupport::readFile(TestSupport::dataPath(QStringLiteral("backup/full.json")));
        // If the file spelled these members differently, replace would find nothing; the values
        // would then be read as present and the comparisons below would fail.
        file.replace("\"sourceFingerprint\": \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"",
            "\"sourceFingerprint\": null");
        file.replace("\"customName\": \"Nachrichten\"", "\"customName\": null");
        const BackupDocument document = BackupDocument::fromFileData(file);
        QCOMPARE(document.profiles.at(0).profile.sourceFingerprint, std::nullopt);
        QCOMPARE(document.profiles.at(0).preferences.at(1).customName, std::nullopt);
    }

    void equality()
    {
        const BackupDocument document = sampleDocument();
        BackupDocument swapped = document;
        // The order within a list is part of equality.
        std::swap(swapped.profiles[0].preferences[0], swapped.profiles[0].preferences[1]);
        QVERIFY(swapped != document);

        BackupDocument resettled = document;
        resettled.settings.lockedGroups.clear();
        QVERIFY(resettled != document);

        BackupDocument later = document;
        // One millisecond is enough to make documents differ, although a written date keeps no
        // fraction. That is why goldenFiles needs withWholeSeconds before it compares.
        later.createdAt = Instant(document.createdAt.secondsSince1970 + 0.001);
        QVERIFY(later != document);
    }

    void nonFiniteProgressIsRefused()
    {
        BackupDocument document = sampleDocument();
        // JSON has no number for NaN, so the write has to stop with an error. The second entry is
        // the one changed, so the path has to end in Index 1 and the member name.
        document.profiles[0].progress[1].position = std::numeric_limits<double>::quiet_NaN();
        try {
            writtenFile(document);
            QFAIL("written");
        } catch (const JsonError &error) {
            QCOMPARE(error.errorCase(), JsonError::Case::invalidValue);
            // The extra parentheses keep the preprocessor from taking the commas between the path
            // elements for separators of macro arguments.
            QCOMPARE(error.codingPath(), (QStringList { "profiles", "Index 0", "progress", "Index 1", "position" }));
        }
    }
};

QTEST_GUILESS_MAIN(BackupDocumentTest)
#include "BackupDocumentTest.moc"
