/*
 * Checks the records kept for a profile: the profile itself, the live resume state, preferences
 * with their keys, and channel folders. The tests write a record to a JSON object, look at the
 * keys that appear, and read it back to compare for equality; others feed hand-written JSON to the
 * reader. Readers are strict about required keys and value types, and failures arrive as
 * JsonError, whose path names the key at fault. Unset optional fields are left out when writing,
 * and null is accepted for them when reading.
 */
#include "Core/Records/ChannelFolder.h"
#include "Core/Records/GroupKey.h"
#include "Core/Records/LiveResumeState.h"
#include "Core/Records/Preference.h"
#include "Core/Records/PreferenceKey.h"
#include "Core/Records/Profile.h"
#include "tests/support/RecordJson.h"

#include <QtTest>

using namespace RecordJson;

namespace {

// QUuid parses this lower-case form with braces, while the JSON tests expect upper case without
// braces.
const QUuid kProfileID(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));

Profile profile(std::optional<QString> fingerprint)
{
    return Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::m3u, std::move(fingerprint) };
}

// Works for any type with a static readJson() that takes an ObjectReader. Errors are not caught
// here, since the failure tests depend on them reaching the caller.
template <typename Record> Record read(const QByteArray &json)
{
    return Record::readJson(Json::ObjectReader(Json::parseObject(json)));
}

// Everything but the key keeps its default: no favourite, order 0, not hidden, no custom name and
// no sort index, as preferenceJson() confirms.
Preference fresh(const QString &key)
{
    Preference preference;
    preference.key = key;
    return preference;
}

} // namespace

// Makes the type known to Qt's meta type system, through which QTest stores table columns. The
// macro has to stand outside any namespace, hence its place after the helpers.
Q_DECLARE_METATYPE(Preference)

class ProfileRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void profileKindRawValues()
    {
        QCOMPARE(ProfileKind::fromRawValue(u"m3u"), ProfileKind::m3u);
        QCOMPARE(ProfileKind::fromRawValue(u"xtream"), ProfileKind::xtream);
        QCOMPARE(ProfileKind::fromRawValue(u"M3U"), std::nullopt);
        QCOMPARE(ProfileKind::fromRawValue(u""), std::nullopt);
        // A QList comparison includes the order, so moving the cases around breaks this line.
        QCOMPARE(ProfileKind::allCases(), (QList<ProfileKind> { ProfileKind::xtream, ProfileKind::m3u }));
        // The hash is that of the raw text with the same seed, not of an enum number.
        QCOMPARE(qHash(ProfileKind(ProfileKind::m3u), 7), qHash(QStringLiteral("m3u"), 7));
    }

    void profileJson()
    {
        const Profile bare = profile(std::nullopt);
        const QJsonObject object = written(bare);
        // An unset fingerprint leaves its key out of the object instead of writing null.
        QCOMPARE(sortedKeys(object), (QStringList { "id", "kind", "name" }));
        QCOMPARE(object.value(QStringLiteral("id")).toString(), QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
        QCOMPARE(object.value(QStringLiteral("kind")).toString(), QStringLiteral("m3u"));
        QCOMPARE(Profile::readJson(Json::ObjectReader(object)), bare);

        const Profile fingerprinted = profile(QStringLiteral("ab12"));
        QCOMPARE(Profile::readJson(Json::ObjectReader(written(fingerprinted))), fingerprinted);

        // Reading accepts more than writing produces: a lower-case ID, a null fingerprint and an
        // unknown key still give the same record.
        QCOMPARE(read<Profile>(R"({"id": "6ba7b810-9dad-11d1-80b4-00c04fd430c8", "name": "Zuhause", "kind": "m3u",
                                   "sourceFingerprint": null, "color": "red"})"),
            bare);
    }

    void profileReadFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        // Raw values are matched with case, so "M3U" is an unknown kind and not another spelling
        // of m3u.
        QTest::newRow("kind upper case") << QByteArray(
            R"({"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "N", "kind": "M3U"})")
                                         << "kind";
        QTest::newRow("kind missing") << QByteArray(R"({"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "N"})")
                                      << "kind";
        QTest::newRow("name missing") << QByteArray(R"({"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "kind": "m3u"})")
                                      << "name";
        // QUuid itself would parse the braces, as kProfileID shows, but the record reader refuses
        // them.
        QTest::newRow("id in braces") << QByteArray(
            R"({"id": "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}", "name": "N", "kind": "m3u"})")
                                      << "id";
        // An optional field may be null or absent, yet a value of the wrong type is still an
        // error.
        QTest::newRow("fingerprint number") << QByteArray(
            R"({"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "N", "kind": "m3u", "sourceFingerprint": 1})")
                                            << "sourceFingerprint";
    }

    void profileReadFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        try {
            read<Profile>(json);
            QFAIL("read succeeded");
        } catch (const JsonError &error) {
            QCOMPARE(error.codingPath(), QStringList { key });
        }
    }

    void profileEquality()
    {
        Profile renamed = profile(std::nullopt);
        renamed.name = QStringLiteral("Ferien");
        QVERIFY(renamed != profile(std::nullopt));
        // An optional that holds a null string is not the same as an empty optional, so these two
        // profiles differ.
        QVERIFY(profile(QString()) != profile(std::nullopt));
        QCOMPARE(qHash(profile(QStringLiteral("f"))), qHash(profile(QStringLiteral("f"))));
    }

    void liveResumeState()
    {
        // Quarter and half seconds are exact in binary, so the round trips below can demand full
        // equality of the instants.
        const LiveResumeState live { QStringLiteral("m3u-abc"), std::nullopt, Instant(1700000000.25) };
        LiveResumeState behind = live;
        behind.timeshiftInstant = Instant(1699999000.5);
        QVERIFY(live != behind);

        // Without a timeshift instant the key is missing from the object; its absence marks the
        // state that is not behind live.
        QCOMPARE(sortedKeys(written(live)), (QStringList { "channelID", "updatedAt" }));
        QCOMPARE(LiveResumeState::readJson(Json::ObjectReader(written(live))), live);
        QCOMPARE(LiveResumeState::readJson(Json::ObjectReader(written(behind))), behind);
        // Here updatedAt is a plain number of seconds, unlike in WatchProgress, which takes ISO
        // 8601 text. The two formats are not interchangeable.
        QCOMPARE(
            read<LiveResumeState>(R"({"channelID": "m3u-abc", "timeshiftInstant": null, "updatedAt": 1700000000.25})"),
            live);
    }

    // A preference stops being default once it is a favourite, is hidden, has a custom name that
    // is not empty, or has a sort index.
    void preferenceIsDefault_data()
    {
        QTest::addColumn<Preference>("preference");
        QTest::addColumn<bool>("isDefault");
        const Preference untouched = fresh(QStringLiteral("channel:a"));
        Preference favourite = untouched;
        favourite.isFavorite = true;
        Preference hidden = untouched;
        hidden.isHidden = true;
        Preference emptyName = untouched;
        // The optional is set but its text is empty, which counts as no name. The single space
        // below does count, so names are not trimmed first.
        emptyName.customName = QString();
        Preference blankName = untouched;
        blankName.customName = QStringLiteral(" ");
        Preference ordered = untouched;
        // The order carries no weight while the favourite flag is off, so 5 leaves the preference
        // default.
        ordered.favoriteOrder = 5;
        Preference sorted = untouched;
        // What matters is that an index is set, not its value: 0 is a real position.
        sorted.sortIndex = 0;
        QTest::newRow("fresh") << untouched << true;
        QTest::newRow("favourite") << favourite << false;
        QTest::newRow("hidden") << hidden << false;
        QTest::newRow("empty custom name") << emptyName << true;
        QTest::newRow("blank custom name") << blankName << false;
        QTest::newRow("favourite order only") << ordered << true;
        QTest::newRow("sort index 0") << sorted << false;
    }

    void preferenceIsDefault()
    {
        QFETCH(Preference, preference);
        QFETCH(bool, isDefault);
        QCOMPARE(preference.isDefault(), isDefault);
    }

    void keys()
    {
        QCOMPARE(
            PreferenceKey::group(GroupArea::movie, QStringLiteral("Action")), QStringLiteral("group:movie:Action"));
        QCOMPARE(
            PreferenceKey::group(GroupArea::live, QStringLiteral("DE: News")), QStringLiteral("group:live:DE: News"));
        // The name goes into the key unchanged, with its spaces; trimming it would produce a
        // different key.
        QCOMPARE(
            PreferenceKey::group(GroupArea::series, QStringLiteral(" Kids ")), QStringLiteral("group:series: Kids "));
        // An empty channel ID is not rejected and yields the bare prefix.
        QCOMPARE(PreferenceKey::channel(QString()), QStringLiteral("channel:"));
        QCOMPARE(PreferenceKey::channel(QStringLiteral("m3u-1x")), QStringLiteral("channel:m3u-1x"));
        QCOMPARE(GroupKey::key(GroupArea::live, QStringLiteral("Sport")), QStringLiteral("live:Sport"));
        // Colons in a name are not escaped, so the area is the part before the first colon and
        // everything after it, "a:b" here, is the name.
        QCOMPARE(GroupKey::key(GroupArea::movie, QStringLiteral("a:b")), QStringLiteral("movie:a:b"));
    }

    void preferenceJson()
    {
        // The values are positional and both flags are bool, so swapping the flags in the record
        // would still compile and silently change what this line means.
        const Preference plain { QStringLiteral("group:live:Sport"), true, 3, false, std::nullopt, std::nullopt };
        QCOMPARE(sortedKeys(written(plain)), (QStringList { "favoriteOrder", "isFavorite", "isHidden", "key" }));
        QCOMPARE(Preference::readJson(Json::ObjectReader(written(plain))), plain);

        // Sets both optional fields, and the negative sort index shows that the sign survives the
        // round trip.
        const Preference full { QStringLiteral("channel:x"), false, 0, true, QStringLiteral("Mein Sender"), -4 };
        QCOMPARE(Preference::readJson(Json::ObjectReader(written(full))), full);

        QCOMPARE(read<Preference>(R"({"key": "k", "isFavorite": false, "favoriteOrder": 0, "isHidden": false,
                                      "customName": null, "sortIndex": null})"),
            fresh(QStringLiteral("k")));
    }

    void preferenceReadFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        // The order is required even though it has a default in memory; the reader does not fill
        // in 0.
        QTest::newRow("favoriteOrder missing")
            << QByteArray(R"({"key": "k", "isFavorite": true, "isHidden": false})") << "favoriteOrder";
        QTest::newRow("favoriteOrder fraction")
            << QByteArray(R"({"key": "k", "isFavorite": true, "favoriteOrder": 0.5, "isHidden": false})")
            << "favoriteOrder";
        // Numbers are not converted to flags, so 1 is no substitute for true.
        QTest::newRow("flag as number") << QByteArray(
            R"({"key": "k", "isFavorite": 1, "favoriteOrder": 0, "isHidden": false})")
                                        << "isFavorite";
        QTest::newRow("sortIndex as text") << QByteArray(
            R"({"key": "k", "isFavorite": true, "favoriteOrder": 0, "isHidden": false, "sortIndex": "2"})")
                                           << "sortIndex";
    }

    void preferenceReadFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        try {
            read<Preference>(json);
            QFAIL("read succeeded");
        } catch (const JsonError &error) {
            QCOMPARE(error.codingPath(), QStringList { key });
        }
    }

    void folders()
    {
        // Duplicates are kept and order counts: both folders hold "a" twice and "b" once, yet they
        // are not equal.
        const ChannelFolder folder { kProfileID, QStringLiteral("Kinder"), { "a", "b", "a" } };
        ChannelFolder reordered = folder;
        reordered.channelIDs = { "b", "a", "a" };
        QVERIFY(folder != reordered);
        QCOMPARE(qHash(folder), qHash(ChannelFolder(folder)));

        const QJsonObject object = written(folder);
        QCOMPARE(object.value(QStringLiteral("id")).toString(), QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
        QCOMPARE(ChannelFolder::readJson(Json::ObjectReader(object)), folder);

        // A missing channel list is an error and is not read as an empty folder.
        QVERIFY_THROWS_EXCEPTION(
            JsonError, read<ChannelFolder>(R"({"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "N"})"));
        // One element of the wrong type fails the whole read; the 1 is neither skipped nor turned
        // into text.
        QVERIFY_THROWS_EXCEPTION(JsonError,
            read<ChannelFolder>(
                R"({"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "N", "channelIDs": ["a", 1]})"));
        // Text that is no UUID raises an error instead of giving a folder with a null ID.
        QVERIFY_THROWS_EXCEPTION(
            JsonError, read<ChannelFolder>(R"({"id": "not-a-uuid", "name": "N", "channelIDs": []})"));
    }
};

QTEST_GUILESS_MAIN(ProfileRecordsTest)
#include "ProfileRecordsTest.moc"
