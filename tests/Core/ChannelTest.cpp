#include "Core/Records/Channel.h"

#include "Core/Records/ChannelGroup.h"
#include "Core/Records/ChannelSource.h"
#include "Core/Records/PlaylistEntry.h"
#include "Core/Rules/ContentIdentity.h"
#include "tests/support/RecordJson.h"
#include "tests/support/TestUrl.h"

#include <QtTest>

#include <functional>

using namespace RecordJson;

namespace {

PlaylistEntry minimalEntry()
{
    PlaylistEntry entry;
    entry.name = QStringLiteral("Das Erste");
    entry.url = url(QStringLiteral("http://example.com/stream/1.m3u8"));
    return entry;
}

PlaylistEntry fullEntry()
{
    return PlaylistEntry {
        QStringLiteral("Das Erste HD"),
        url(QStringLiteral("http://u:p@Example.com:8080/live/u/p/123.ts?token=abc")),
        QStringLiteral("daserste.de"),
        QStringLiteral("Das Erste Guide"),
        url(QStringLiteral("https://logos.example/ard.png")),
        QStringLiteral("Deutschland"),
        QStringLiteral("shift"),
        qint64(7),
        QStringLiteral("?utc={utc}&lutc={lutc}"),
        qint64(12),
    };
}

Channel fullChannel()
{
    return Channel {
        QStringLiteral("xtream-1"),
        QStringLiteral("SRF 1"),
        ChannelSource::xtream(9007199254740993),
        url(QStringLiteral("https://logos.example/srf1.png")),
        QStringLiteral("Schweiz"),
        QStringLiteral("srf1.ch"),
        qint64(3),
        QStringLiteral("default"),
        QStringLiteral("{catchup-id}"),
        qint64(1),
        qint64(101),
    };
}

Channel minimalChannel()
{
    Channel channel;
    channel.id = QStringLiteral("m3u-1");
    channel.name = QStringLiteral("Radio");
    channel.source = ChannelSource::url(url(QStringLiteral("http://example.com/a")));
    return channel;
}

// The outcome of a read: "ok", or "<case> at <path>: <description>".
QString readOutcome(const std::function<void()> &read)
{
    try {
        read();
    } catch (const JsonError &error) {
        return JsonError::caseName(error.errorCase()) + QStringLiteral(" at ") + error.codingPath().join(u'/')
            + QStringLiteral(": ") + error.description();
    }
    return QStringLiteral("ok");
}

QString describeFailure(const std::function<void()> &read)
{
    const QString outcome = readOutcome(read);
    // Only the case and path are compared; the description is checked where it is fixed text.
    return outcome.section(QStringLiteral(": "), 0, 0);
}

QJsonObject parse(const char *json)
{
    return Json::parseObject(QByteArray(json));
}

template <typename Record> QJsonObject write(const Record &record)
{
    Json::ObjectWriter writer;
    record.writeJson(writer);
    return writer.object();
}

template <typename Record> Record read(const QJsonObject &object)
{
    return Record::readJson(Json::ObjectReader(object));
}

} // namespace

class ChannelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultGroupName() { QCOMPARE(Channel::defaultGroupName(), QStringLiteral("Ohne Gruppe")); }

    void fromPlaylistEntryCarriesEveryField()
    {
        const PlaylistEntry entry = fullEntry();
        const Channel channel = Channel::fromPlaylistEntry(entry);
        // The key of an Xtream-form stream address is kind/stream id: live/123.
        QCOMPARE(channel.id, QStringLiteral("m3u-qhig420v733k"));
        QCOMPARE(channel.id, ContentIdentity::channelID(entry.url));
        QCOMPARE(channel.name, QStringLiteral("Das Erste HD"));
        QCOMPARE(channel.source, ChannelSource::url(entry.url));
        QCOMPARE(channel.source.address()->text(), entry.url.text());
        QCOMPARE(channel.logoURL, entry.logoURL);
        QCOMPARE(channel.groupName, QStringLiteral("Deutschland"));
        QCOMPARE(channel.epgChannelID, std::optional<QString>(QStringLiteral("daserste.de")));
        QCOMPARE(channel.archiveDays, std::optional<qint64>(7));
        QCOMPARE(channel.catchupType, std::optional<QString>(QStringLiteral("shift")));
        QCOMPARE(channel.catchupTemplate, std::optional<QString>(QStringLiteral("?utc={utc}&lutc={lutc}")));
        // A playlist's own number is input to numbering, never the catalog's number.
        QCOMPARE(channel.number, std::nullopt);
        QCOMPARE(channel.sourceNumber, std::optional<qint64>(12));
    }

    void fromPlaylistEntryDerivedFields_data()
    {
        QTest::addColumn<std::optional<QString>>("groupTitle");
        QTest::addColumn<std::optional<QString>>("catchupType");
        QTest::addColumn<std::optional<qint64>>("catchupDays");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<std::optional<qint64>>("archiveDays");
        QTest::addColumn<bool>("hasArchive");

        const std::optional<QString> none;
        const std::optional<qint64> noDays;
        const std::optional<QString> shift = QStringLiteral("shift");
        QTest::newRow("no group, no catch-up") << none << none << noDays << "Ohne Gruppe" << noDays << false;
        QTest::newRow("empty group stays empty")
            << std::optional<QString>(QString()) << none << noDays << "" << noDays << false;
        QTest::newRow("blank group stays blank")
            << std::optional<QString>(QStringLiteral(" ")) << none << noDays << " " << noDays << false;
        QTest::newRow("type without days gives one day")
            << none << shift << noDays << "Ohne Gruppe" << std::optional<qint64>(1) << true;
        QTest::newRow("days 0 with type stay 0")
            << none << shift << std::optional<qint64>(0) << "Ohne Gruppe" << std::optional<qint64>(0) << false;
        QTest::newRow("negative days stay")
            << none << none << std::optional<qint64>(-3) << "Ohne Gruppe" << std::optional<qint64>(-3) << false;
        QTest::newRow("days without type")
            << none << none << std::optional<qint64>(5) << "Ohne Gruppe" << std::optional<qint64>(5) << true;
        QTest::newRow("empty type counts as a type")
            << none << std::optional<QString>(QString()) << noDays << "Ohne Gruppe" << std::optional<qint64>(1) << true;
    }

    void fromPlaylistEntryDerivedFields()
    {
        QFETCH(std::optional<QString>, groupTitle);
        QFETCH(std::optional<QString>, catchupType);
        QFETCH(std::optional<qint64>, catchupDays);
        QFETCH(QString, groupName);
        QFETCH(std::optional<qint64>, archiveDays);
        QFETCH(bool, hasArchive);

        PlaylistEntry entry = minimalEntry();
        entry.groupTitle = groupTitle;
        entry.catchupType = catchupType;
        entry.catchupDays = catchupDays;
        const Channel channel = Channel::fromPlaylistEntry(entry);
        QCOMPARE(channel.groupName, groupName);
        QCOMPARE(channel.archiveDays, archiveDays);
        QCOMPARE(channel.hasArchive(), hasArchive);
        QCOMPARE(channel.catchupType, catchupType);
        QCOMPARE(channel.name, QStringLiteral("Das Erste"));
        QCOMPARE(channel.logoURL, std::nullopt);
        QCOMPARE(channel.epgChannelID, std::nullopt);
        QCOMPARE(channel.catchupTemplate, std::nullopt);
        QCOMPARE(channel.sourceNumber, std::nullopt);
    }

    void idSurvivesVolatileAddressParts_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("volatile query item") << "http://example.com/s/1.m3u8?token=abc"
                                             << "http://example.com/s/1.m3u8?token=xyz" << true;
        QTest::newRow("user and password") << "http://anna:secret@example.com/s/1.m3u8"
                                           << "http://ben:other@example.com/s/1.m3u8" << true;
        QTest::newRow("host letter case") << "http://EXAMPLE.com/s/1.m3u8"
                                          << "http://example.com/s/1.m3u8" << true;
        QTest::newRow("portal credentials in path") << "http://portal.example:8080/live/anna/secret/42.ts"
                                                    << "https://other.example/live/ben/pw/42.m3u8" << true;
        QTest::newRow("other stream") << "http://example.com/s/1.m3u8"
                                      << "http://example.com/s/2.m3u8" << false;
        QTest::newRow("kept query item") << "http://example.com/s?username=a"
                                         << "http://example.com/s?username=b" << false;
    }

    void idSurvivesVolatileAddressParts()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        PlaylistEntry a = minimalEntry();
        a.url = url(first);
        PlaylistEntry b = minimalEntry();
        b.url = url(second);
        b.name = QStringLiteral("Another name");
        const Channel channelA = Channel::fromPlaylistEntry(a);
        const Channel channelB = Channel::fromPlaylistEntry(b);
        QCOMPARE(channelA.id == channelB.id, same);
        QVERIFY(channelA.id.startsWith(QStringLiteral("m3u-")));
        // The source keeps the address exactly as the playlist wrote it.
        QCOMPARE(channelA.source.address()->text(), first);
    }

    void hasArchive_data()
    {
        QTest::addColumn<std::optional<qint64>>("archiveDays");
        QTest::addColumn<bool>("hasArchive");
        QTest::newRow("absent") << std::optional<qint64>() << false;
        QTest::newRow("zero") << std::optional<qint64>(0) << false;
        QTest::newRow("negative") << std::optional<qint64>(-1) << false;
        QTest::newRow("lowest") << std::optional<qint64>(std::numeric_limits<qint64>::min()) << false;
        QTest::newRow("one") << std::optional<qint64>(1) << true;
        QTest::newRow("many") << std::optional<qint64>(30) << true;
    }

    void hasArchive()
    {
        QFETCH(std::optional<qint64>, archiveDays);
        QFETCH(bool, hasArchive);
        Channel channel = minimalChannel();
        channel.archiveDays = archiveDays;
        QCOMPARE(channel.hasArchive(), hasArchive);
    }

    void channelEquality_data()
    {
        QTest::addColumn<Channel>("other");
        const auto changed = [](const std::function<void(Channel &)> &change) {
            Channel channel = fullChannel();
            change(channel);
            return channel;
        };
        QTest::newRow("name") << changed([](Channel &c) { c.name = QStringLiteral("SRF 2"); });
        QTest::newRow("id") << changed([](Channel &c) { c.id = QStringLiteral("xtream-2"); });
        QTest::newRow("source stream") << changed(
            [](Channel &c) { c.source = ChannelSource::xtream(9007199254740992); });
        QTest::newRow("source case") << changed(
            [](Channel &c) { c.source = ChannelSource::url(url(QStringLiteral("9007199254740993"))); });
        QTest::newRow("logo absent") << changed([](Channel &c) { c.logoURL.reset(); });
        QTest::newRow("logo case") << changed(
            [](Channel &c) { c.logoURL = url(QStringLiteral("https://LOGOS.example/srf1.png")); });
        QTest::newRow("group") << changed([](Channel &c) { c.groupName = QStringLiteral("schweiz"); });
        QTest::newRow("guide id absent") << changed([](Channel &c) { c.epgChannelID.reset(); });
        QTest::newRow("archive days") << changed([](Channel &c) { c.archiveDays = 4; });
        QTest::newRow("catch-up type") << changed([](Channel &c) { c.catchupType.reset(); });
        QTest::newRow("catch-up template") << changed([](Channel &c) { c.catchupTemplate = QString(); });
        QTest::newRow("number") << changed([](Channel &c) { c.number.reset(); });
        QTest::newRow("source number") << changed([](Channel &c) { c.sourceNumber = 102; });
    }

    void channelEquality()
    {
        QFETCH(Channel, other);
        QVERIFY(other != fullChannel());
        QVERIFY(qHash(other) != qHash(fullChannel()));
        Channel copy = fullChannel();
        QVERIFY(copy == fullChannel());
        QCOMPARE(qHash(copy, 3), qHash(fullChannel(), 3));
    }

    void absentAndPresentNumbersHashApart()
    {
        // Without presence markers both would feed the same sequence of values.
        Channel first = minimalChannel();
        first.archiveDays = 1;
        Channel second = minimalChannel();
        second.number = 1;
        QVERIFY(first != second);
        QVERIFY(qHash(first) != qHash(second));
    }

    void channelSourceEquality()
    {
        const ChannelSource stream = ChannelSource::xtream(7);
        QCOMPARE(stream.kind(), ChannelSource::Case::xtream);
        QCOMPARE(stream.streamID(), std::optional<qint64>(7));
        QCOMPARE(stream.address(), std::nullopt);
        const ChannelSource address = ChannelSource::url(url(QStringLiteral("http://h/7")));
        QCOMPARE(address.kind(), ChannelSource::Case::url);
        QCOMPARE(address.streamID(), std::nullopt);

        QCOMPARE(stream, ChannelSource::xtream(7));
        QCOMPARE(qHash(stream), qHash(ChannelSource::xtream(7)));
        QVERIFY(stream != ChannelSource::xtream(8));
        QVERIFY(stream != address);
        QCOMPARE(address, ChannelSource::url(url(QStringLiteral("http://h/7"))));
        QCOMPARE(qHash(address), qHash(ChannelSource::url(url(QStringLiteral("http://h/7")))));
        // Addresses compare by their text: no case folding, no decoding.
        QVERIFY(address != ChannelSource::url(url(QStringLiteral("http://H/7"))));
        QVERIFY(address != ChannelSource::url(url(QStringLiteral("http://h/%37"))));
        QCOMPARE(ChannelSource().kind(), ChannelSource::Case::url);
    }

    void channelSourceJsonForms()
    {
        QCOMPARE(write(ChannelSource::xtream(7)), parse("{\"xtream\": {\"streamID\": 7}}"));
        QCOMPARE(write(ChannelSource::url(url(QStringLiteral("http://h/a b?x=1")))),
            parse("{\"url\": {\"_0\": \"http://h/a b?x=1\"}}"));
        // 64-bit stream numbers stay exact through the bytes.
        const ChannelSource large = ChannelSource::xtream(9223372036854775807);
        const QByteArray bytes = Json::serialize(write(large), Json::Format::compact);
        QCOMPARE(bytes, QByteArray("{\"xtream\":{\"streamID\":9223372036854775807}}"));
        QCOMPARE(read<ChannelSource>(Json::parseObject(bytes)), large);
        // Keys that name no case are ignored.
        QCOMPARE(read<ChannelSource>(parse("{\"xtream\": {\"streamID\": -1, \"extra\": true}, \"note\": 1}")),
            ChannelSource::xtream(-1));
    }

    void channelSourceJsonFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("outcome");
        const QString invalidKeys = QStringLiteral("typeMismatch at : Invalid number of keys found, expected one.");
        QTest::newRow("both cases") << QByteArray("{\"xtream\": {\"streamID\": 7}, \"url\": {\"_0\": \"http://h/\"}}")
                                    << invalidKeys;
        QTest::newRow("empty object") << QByteArray("{}") << invalidKeys;
        QTest::newRow("unknown case only") << QByteArray("{\"Xtream\": {\"streamID\": 7}}") << invalidKeys;
        QTest::newRow("missing stream id") << QByteArray("{\"xtream\": {}}") << "keyNotFound at xtream/streamID";
        QTest::newRow("null stream id") << QByteArray("{\"xtream\": {\"streamID\": null}}")
                                        << "valueNotFound at xtream/streamID";
        QTest::newRow("stream id as text")
            << QByteArray("{\"xtream\": {\"streamID\": \"7\"}}") << "typeMismatch at xtream/streamID";
        QTest::newRow("fractional stream id")
            << QByteArray("{\"xtream\": {\"streamID\": 7.5}}") << "dataCorrupted at xtream/streamID";
        QTest::newRow("payload not an object") << QByteArray("{\"url\": \"http://h/\"}") << "typeMismatch at url";
        QTest::newRow("missing address") << QByteArray("{\"url\": {}}") << "keyNotFound at url/_0";
        QTest::newRow("address not text") << QByteArray("{\"url\": {\"_0\": 5}}") << "typeMismatch at url/_0";
        QTest::newRow("address does not parse")
            << QByteArray("{\"url\": {\"_0\": \"a b:c\"}}") << "dataCorrupted at url/_0";
    }

    void channelSourceJsonFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, outcome);
        const QJsonObject object = Json::parseObject(json);
        const auto readSource = [&] { read<ChannelSource>(object); };
        if (outcome.contains(QStringLiteral(": ")))
            QCOMPARE(readOutcome(readSource), outcome);
        else
            QCOMPARE(describeFailure(readSource), outcome);
    }

    void channelJsonRoundTrip_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::newRow("every field") << fullChannel();
        QTest::newRow("required only") << minimalChannel();
        QTest::newRow("from a playlist entry") << Channel::fromPlaylistEntry(fullEntry());
        Channel empty = minimalChannel();
        empty.groupName = QString();
        empty.catchupType = QString();
        empty.number = std::numeric_limits<qint64>::min();
        QTest::newRow("empty texts and lowest number") << empty;
    }

    void channelJsonRoundTrip()
    {
        QFETCH(Channel, channel);
        const QByteArray bytes = Json::serialize(write(channel), Json::Format::compact);
        QCOMPARE(read<Channel>(Json::parseObject(bytes)), channel);
    }

    void channelJsonForm()
    {
        const QJsonObject full = write(fullChannel());
        QCOMPARE(full,
            parse("{\"id\": \"xtream-1\", \"name\": \"SRF 1\", \"source\": {\"xtream\": {\"streamID\": "
                  "9007199254740993}}, "
                  "\"logoURL\": \"https://logos.example/srf1.png\", \"groupName\": \"Schweiz\", "
                  "\"epgChannelID\": \"srf1.ch\", \"archiveDays\": 3, \"catchupType\": \"default\", "
                  "\"catchupTemplate\": \"{catchup-id}\", \"number\": 1, \"sourceNumber\": 101}"));
        // Absent optionals are left out, not written as null.
        QCOMPARE(sortedKeys(write(minimalChannel())),
            QStringList({ QStringLiteral("groupName"), QStringLiteral("id"), QStringLiteral("name"),
                QStringLiteral("source") }));
        // Null reads as absent, like a missing key.
        const Channel withNulls = read<Channel>(
            parse("{\"id\": \"m3u-1\", \"name\": \"Radio\", "
                  "\"source\": {\"url\": {\"_0\": \"http://example.com/a\"}}, \"groupName\": \"\", \"logoURL\": null, "
                  "\"archiveDays\": null, \"number\": null}"));
        QCOMPARE(withNulls, minimalChannel());
    }

    void channelJsonFailures_data()
    {
        QTest::addColumn<QString>("removedKey");
        QTest::addColumn<QJsonValue>("replacement");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("no id") << "id" << QJsonValue(QJsonValue::Undefined) << "keyNotFound at id";
        QTest::newRow("no name") << "name" << QJsonValue(QJsonValue::Undefined) << "keyNotFound at name";
        QTest::newRow("no source") << "source" << QJsonValue(QJsonValue::Undefined) << "keyNotFound at source";
        QTest::newRow("no group") << "groupName" << QJsonValue(QJsonValue::Undefined) << "keyNotFound at groupName";
        QTest::newRow("null name") << "name" << QJsonValue(QJsonValue::Null) << "valueNotFound at name";
        QTest::newRow("empty source") << "source" << QJsonValue(QJsonObject()) << "typeMismatch at source";
        QTest::newRow("number as text") << "number" << QJsonValue(QStringLiteral("1")) << "typeMismatch at number";
        QTest::newRow("fractional days") << "archiveDays" << QJsonValue(1.5) << "dataCorrupted at archiveDays";
        QTest::newRow("logo not text") << "logoURL" << QJsonValue(true) << "typeMismatch at logoURL";
    }

    void channelJsonFailures()
    {
        QFETCH(QString, removedKey);
        QFETCH(QJsonValue, replacement);
        QFETCH(QString, outcome);
        QJsonObject object = write(fullChannel());
        if (replacement.isUndefined())
            object.remove(removedKey);
        else
            object.insert(removedKey, replacement);
        QCOMPARE(describeFailure([&] { read<Channel>(object); }), outcome);
    }

    void channelGroup()
    {
        const ChannelGroup group { QStringLiteral("News"), 12 };
        QCOMPARE(group.id(), QStringLiteral("News"));
        QCOMPARE(group, (ChannelGroup { QStringLiteral("News"), 12 }));
        QCOMPARE(qHash(group), qHash(ChannelGroup { QStringLiteral("News"), 12 }));
        QVERIFY(group != (ChannelGroup { QStringLiteral("News"), 13 }));
        QVERIFY(group != (ChannelGroup { QStringLiteral("news"), 12 }));
        QVERIFY(qHash(group) != qHash(ChannelGroup { QStringLiteral("News"), 13 }));
    }

    void playlistEntryEquality()
    {
        PlaylistEntry other = fullEntry();
        other.tvgName = QStringLiteral("Das Erste");
        QVERIFY(other != fullEntry());
        QVERIFY(qHash(other) != qHash(fullEntry()));
        other.tvgName.reset();
        QVERIFY(other != fullEntry());
        QCOMPARE(fullEntry(), fullEntry());
        QCOMPARE(qHash(fullEntry(), 5), qHash(fullEntry(), 5));
        // Addresses compare as written.
        other = fullEntry();
        other.url = url(QStringLiteral("http://u:p@example.com:8080/live/u/p/123.ts?token=abc"));
        QVERIFY(other != fullEntry());
    }

    void playlistEntryJson()
    {
        // Only the two required keys for an entry without optional values, and back.
        const QJsonObject minimal = write(minimalEntry());
        QCOMPARE(minimal, parse("{\"name\": \"Das Erste\", \"url\": \"http://example.com/stream/1.m3u8\"}"));
        QCOMPARE(read<PlaylistEntry>(minimal), minimalEntry());

        QCOMPARE(write(fullEntry()),
            parse("{\"name\": \"Das Erste HD\", \"url\": \"http://u:p@Example.com:8080/live/u/p/123.ts?token=abc\", "
                  "\"tvgID\": \"daserste.de\", \"tvgName\": \"Das Erste Guide\", "
                  "\"logoURL\": \"https://logos.example/ard.png\", \"groupTitle\": \"Deutschland\", "
                  "\"catchupType\": \"shift\", \"catchupDays\": 7, \"catchupSource\": \"?utc={utc}&lutc={lutc}\", "
                  "\"channelNumber\": 12}"));
        const QByteArray bytes = Json::serialize(write(fullEntry()), Json::Format::pretty);
        QCOMPARE(read<PlaylistEntry>(Json::parseObject(bytes)), fullEntry());

        QCOMPARE(describeFailure([] { read<PlaylistEntry>(parse("{\"name\": \"A\"}")); }),
            QStringLiteral("keyNotFound at url"));
        QCOMPARE(describeFailure([] { read<PlaylistEntry>(parse("{\"url\": \"http://h/\"}")); }),
            QStringLiteral("keyNotFound at name"));
        QCOMPARE(describeFailure(
                     [] { read<PlaylistEntry>(parse("{\"name\": \"A\", \"url\": \"http://h/\", \"tvgID\": 3}")); }),
            QStringLiteral("typeMismatch at tvgID"));
    }
};

QTEST_GUILESS_MAIN(ChannelTest)
#include "ChannelTest.moc"
