#include "Core/Records/DeepLink.h"

#include "Core/Records/TopShelfSnapshot.h"
#include "tests/support/RecordJson.h"
#include "tests/support/TestUrl.h"

#include <QtTest>

using namespace RecordJson;

namespace {

TopShelfItem shelfItem(const QString &id)
{
    return TopShelfItem {
        .id = id,
        .title = QStringLiteral("Der Film"),
        .progress = 0.25,
        .deepLink = DeepLink::url(id),
    };
}

} // namespace

class DeepLinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtLink()
    {
        QCOMPARE(DeepLink::scheme, u"zuvotv");
        const Url link = DeepLink::url(QStringLiteral("movie-42"));
        QCOMPARE(link.text(), QStringLiteral("zuvotv://play?item=movie-42"));
        QCOMPARE(DeepLink::itemID(link), QStringLiteral("movie-42"));
    }

    void idRoundTrip_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << "episode-1 a"
                               << "zuvotv://play?item=episode-1%20a";
        QTest::newRow("query delimiters") << "a&item=b#c"
                                          << "zuvotv://play?item=a%26item%3Db%23c";
        QTest::newRow("non-ASCII") << QStringLiteral("Grüezi-ß") << "zuvotv://play?item=Gr%C3%BCezi-%C3%9F";
        QTest::newRow("plus and percent") << "a+b%41"
                                          << "zuvotv://play?item=a%2Bb%2541";
        QTest::newRow("outside the BMP") << QStringLiteral("\U0001F3AC") << "zuvotv://play?item=%F0%9F%8E%AC";
        QTest::newRow("unreserved kept") << "movie-1.x_y~z"
                                         << "zuvotv://play?item=movie-1.x_y~z";
    }

    void idRoundTrip()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        const Url link = DeepLink::url(id);
        QCOMPARE(link.text(), text);
        QCOMPARE(DeepLink::itemID(link), id);
        // What the program is handed back is text; it reads the same after parsing.
        QCOMPARE(DeepLink::itemID(url(link.text())), id);
    }

    void readLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id"); // empty: none
        QTest::newRow("no query") << "zuvotv://play" << QString();
        QTest::newRow("empty query") << "zuvotv://play?" << QString();
        QTest::newRow("empty value") << "zuvotv://play?item=" << QString();
        QTest::newRow("no value") << "zuvotv://play?item" << QString();
        QTest::newRow("other host") << "zuvotv://open?item=x" << QString();
        QTest::newRow("other scheme") << "https://play?item=x" << QString();
        QTest::newRow("scheme upper case") << "ZUVOTV://play?item=x" << QString();
        QTest::newRow("host upper case") << "zuvotv://PLAY?item=x" << QString();
        QTest::newRow("host encoded") << "zuvotv://pl%61y?item=x" << QString();
        QTest::newRow("no host") << "zuvotv:play?item=x" << QString();
        QTest::newRow("other name") << "zuvotv://play?id=x" << QString();
        QTest::newRow("name upper case") << "zuvotv://play?Item=x" << QString();
        QTest::newRow("first of two") << "zuvotv://play?x=1&item=a&item=b"
                                      << "a";
        QTest::newRow("empty first stops") << "zuvotv://play?item=&item=b" << QString();
        QTest::newRow("encoded name") << "zuvotv://play?it%65m=x"
                                      << "x";
        QTest::newRow("plus stays") << "zuvotv://play?item=a+b"
                                    << "a+b";
        QTest::newRow("path ignored") << "zuvotv://play/now?item=x"
                                      << "x";
    }

    void readLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        const std::optional<QString> read = DeepLink::itemID(url(text));
        QCOMPARE(read, id.isEmpty() ? std::nullopt : std::optional(id));
    }

    void shelfFile()
    {
        TopShelfItem full = shelfItem(QStringLiteral("episode-7"));
        full.subtitle = QStringLiteral("Die Serie \u00B7 S1 E3");
        full.imageURL = url(QStringLiteral("http://img.example/still.jpg"));
        full.progress = 1;
        const TopShelfSnapshot snapshot { { shelfItem(QStringLiteral("movie-42")), full },
            *Instant::fromIso8601(QStringLiteral("2026-01-31T18:05:00Z")) };

        const QJsonObject object = written(snapshot);
        QCOMPARE(sortedKeys(object), (QStringList { "items", "updatedAt" }));
        QCOMPARE(object.value(QStringLiteral("updatedAt")).toString(), QStringLiteral("2026-01-31T18:05:00Z"));
        const QJsonObject bare = object.value(QStringLiteral("items")).toArray().at(0).toObject();
        QCOMPARE(sortedKeys(bare), (QStringList { "deepLink", "id", "progress", "title" }));
        QCOMPARE(bare.value(QStringLiteral("deepLink")).toString(), QStringLiteral("zuvotv://play?item=movie-42"));
        QCOMPARE(bare.value(QStringLiteral("progress")).toDouble(), 0.25);

        const QByteArray file = Json::serialize(object, Json::Format::pretty);
        QCOMPARE(TopShelfSnapshot::readJson(Json::ObjectReader(Json::parseObject(file))), snapshot);

        const TopShelfSnapshot empty { {}, Instant(0) };
        QCOMPARE(written(empty).value(QStringLiteral("items")), QJsonValue(QJsonArray()));
    }

    void shelfFileReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        const QByteArray date = R"("updatedAt": "2026-01-31T18:05:00Z")";
        QTest::newRow("nulls and unknown keys") << QByteArray(
            R"({"items": [{"id": "a", "title": "T", "subtitle": null, "imageURL": null, "progress": 0, )"
            R"("deepLink": "zuvotv://play?item=a", "kind": "movie"}], )"
            + date + "}") << true;
        QTest::newRow("updatedAt missing") << QByteArray(R"({"items": []})") << false;
        QTest::newRow("items missing") << QByteArray("{" + date + "}") << false;
        QTest::newRow("progress as text") << QByteArray(
            R"({"items": [{"id": "a", "title": "T", "progress": "0.5", "deepLink": "zuvotv://play?item=a"}], )" + date
            + "}") << false;
        QTest::newRow("deep link missing")
            << QByteArray(R"({"items": [{"id": "a", "title": "T", "progress": 0.5}], )" + date + "}") << false;
        QTest::newRow("image not an address") << QByteArray(
            R"({"items": [{"id": "a", "title": "T", "progress": 0.5, "imageURL": "http://h:x/", )"
            R"("deepLink": "zuvotv://play?item=a"}], )"
            + date + "}") << false;
        QTest::newRow("date not ISO 8601") << QByteArray(R"({"items": [], "updatedAt": "31.01.2026"})") << false;
    }

    void shelfFileReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        bool read = true;
        try {
            TopShelfSnapshot::readJson(Json::ObjectReader(Json::parseObject(json)));
        } catch (const JsonError &) {
            read = false;
        }
        QCOMPARE(read, readable);
    }

    void shelfItemEquality()
    {
        TopShelfItem item = shelfItem(QStringLiteral("movie-1"));
        TopShelfItem other = item;
        QCOMPARE(item, other);
        other.subtitle = QString();
        QVERIFY(item != other);
        other = item;
        other.deepLink = url(QStringLiteral("zuvotv://play?item=movie%2D1"));
        QVERIFY(item != other);
    }
};

QTEST_GUILESS_MAIN(DeepLinkTest)
#include "DeepLinkTest.moc"
