#include "Core/Runtime/Redaction.h"

#include <QtTest>

class RedactionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        const auto same
            = [](const char *text) { QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(text); };
        same("Katalog geladen: 1200 Sender in 40 Gruppen (3.2 s).");
        QTest::newRow("empty text") << QString() << QString();
        same("Lade https://example.com/lists/tv.m3u?type=m3u_plus&output=ts (HTTP 200)");
        same("https://cdn.example.com/a/b/c.ts and https://cdn.example.com/a/b/c/1");
        same("mailto-like text: http://h/contact?mail=max@example.com");
        same("monkey=1 keyboard=2 x-api-key=3 passage=4 author=5");
        same("Datei /home/max/.config/ondivo/settings.json gelesen");
        same("password= and user= carry nothing");
        same("{\"user_info\":{\"status\":\"Active\"},\"passwordless\":\"x\"}");

        QTest::newRow("qt error string")
            << "Error transferring http://u:p@h/live/u/p/1.ts - server replied: Not Found"
            << "Error transferring http://***:***@h/live/***/***/1.ts - server replied: Not Found";
        QTest::newRow("two addresses on one line")
            << "retry http://max:geheim@tv.example:8080/movie/max/geheim/77.mkv after "
               "https://tv.example/player_api.php?username=max&password=geheim&action=get_vod_streams failed"
            << "retry http://***:***@tv.example:8080/movie/***/***/77.mkv after "
               "https://tv.example/player_api.php?username=***&password=***&action=get_vod_streams failed";
        QTest::newRow("user without password") << "GET https://Zm9vYmFy@cdn.example/live.m3u8"
                                               << "GET https://***@cdn.example/live.m3u8";
        QTest::newRow("at sign inside the password") << "http://max:p@ss@h:80/index.m3u8"
                                                     << "http://***:***@h:80/index.m3u8";
        QTest::newRow("series path") << "open http://h/series/u%20v/p%2Fw/5678.mkv?x=1"
                                     << "open http://h/series/***/***/5678.mkv?x=1";
        QTest::newRow("kind in capitals") << "http://h/LIVE/u/p/1.m3u8"
                                          << "http://h/LIVE/***/***/1.m3u8";
        QTest::newRow("timeshift path")
            << "catch-up http://h:8000/timeshift/max/geheim/45/2024-03-05%3A20-15/501.m3u8 ready"
            << "catch-up http://h:8000/timeshift/***/***/45/2024-03-05%3A20-15/501.m3u8 ready";
        QTest::newRow("short live form") << "play http://h:8080/max/geheim/12345"
                                         << "play http://h:8080/***/***/12345";
        QTest::newRow("short live form with extension") << "http://h/max/geheim/12345.ts"
                                                        << "http://h/***/***/12345.ts";
        QTest::newRow("short live form in parentheses") << "Stream (http://h/max/geheim/77.ts)."
                                                        << "Stream (http://h/***/***/77.ts).";
        QTest::newRow("three segments, last not a number") << "http://h/max/geheim/tv.ts"
                                                           << "http://h/max/geheim/tv.ts";
        QTest::newRow("libvlc log line")
            << "main input error: VLC is unable to open the MRL 'http://u:p@h/live/u/p/1.ts'. Check the log."
            << "main input error: VLC is unable to open the MRL 'http://***:***@h/live/***/***/1.ts'. Check the log.";
        QTest::newRow("bare request path") << "http stream debug: GET /live/max/geheim/1.ts HTTP/1.1"
                                           << "http stream debug: GET /live/***/***/1.ts HTTP/1.1";
        QTest::newRow("query names in any case")
            << "?User=a&PWD=b&Token=c&access_token=d&API_KEY=e&key=f&auth=g&pass=h&Username=i&PASSWORD=j&type=k"
            << "?User=***&PWD=***&Token=***&access_token=***&API_KEY=***&key=***&auth=***&pass=***&Username=***&"
               "PASSWORD=***&type=k";
        QTest::newRow("parameters outside an address") << "login user=max password=s3cr3t! done"
                                                       << "login user=*** password=*** done";
        QTest::newRow("xmltv request") << "GET http://h/xmltv.php?username=m%C3%A4x&password=a%26b#top"
                                       << "GET http://h/xmltv.php?username=***&password=***#top";
        QTest::newRow("json members")
            << "{\"username\":\"max\",\"password\":\"a \\\"quoted\\\" one\",\"other\":\"z\",\"PASS\" : 1234, \"auth\": "
               "\"1\"}"
            << "{\"username\":\"***\",\"password\":\"***\",\"other\":\"z\",\"PASS\" : ***, \"auth\": \"***\"}";
        QTest::newRow("json inside a json string") << "body=\"{\\\"password\\\":\\\"x\\\",\\\"name\\\":\\\"n\\\"}\""
                                                   << "body=\"{\\\"password\\\":\\\"***\\\",\\\"name\\\":\\\"n\\\"}\"";
        QTest::newRow("json with escaped slashes")
            << "{\"url\":\"http:\\/\\/u:p@h\\/live\\/u\\/p\\/1.ts\",\"icon\":\"http:\\/\\/h\\/logo.png\"}"
            << "{\"url\":\"http:\\/\\/***:***@h\\/live\\/***\\/***\\/1.ts\",\"icon\":\"http:\\/\\/h\\/logo.png\"}";
        QTest::newRow("address as a json value") << "{\"token\":\"http://u:p@h/x\"}"
                                                 << "{\"token\":\"***\"}";
        QTest::newRow("non-ascii text around")
            << QString::fromUtf8("Grüezi – http://müller:pässwort@tv.example/live/müller/pässwort/1.ts läuft")
            << QString::fromUtf8("Grüezi – http://***:***@tv.example/live/***/***/1.ts läuft");
    }

    void redact()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Redaction::redact(text), expected);
        // Redacting twice changes nothing more: a line that passed one layer may pass another.
        QCOMPARE(Redaction::redact(expected), expected);
    }
};

QTEST_GUILESS_MAIN(RedactionTest)
#include "RedactionTest.moc"
