#include "Core/Rules/ContentIdentity.h"

#include "tests/support/TestUrl.h"

#include <QtTest>

// Stored favourites, hidden channels, own names and numbers carry these identifiers: the
// vectors were worked out from the rules once and must never drift.
class ContentIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stableHash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hash");
        QTest::newRow("empty") << QString() << qint64(0x0bf29ce484222325);
        QTest::newRow("a") << QStringLiteral("a") << qint64(0x2f63dc4c8601ec8c);
        QTest::newRow("live/123") << QStringLiteral("live/123") << qint64(0x306171a23f3eaa70);
        QTest::newRow("two- and three-byte") << QStringLiteral("bücher.de/x") << qint64(0x345a0e4bbf2f46e8);
        QTest::newRow("four-byte") << QStringLiteral("€\U0001F600") << qint64(0x182f26c77573c9d2);
        QTest::newRow("lone surrogate as U+FFFD") << QString(QChar(0xDC00)) << qint64(0x2f6d661b9658624a);
    }

    void stableHash()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hash);
        QCOMPARE(ContentIdentity::stableHash(text), hash);
        QVERIFY(hash >= 0 && quint64(hash) <= ContentIdentity::kHashMask);
    }

    void identity_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("id");

        // Xtream form: kind and stream id only.
        QTest::newRow("xtream live") << "http://host.example:8080/live/user/pass/123.ts"
                                     << "live/123"
                                     << "m3u-qhig420v733k";
        QTest::newRow("xtream kind in capitals") << "http://h/LIVE/u/p/123.ts"
                                                 << "live/123"
                                                 << "m3u-qhig420v733k";
        QTest::newRow("xtream movie without extension") << "http://h/movie/u/p/55"
                                                        << "movie/55"
                                                        << "m3u-xpey9ir4s3ce";
        QTest::newRow("xtream series") << "http://h/series/u/p/7.mkv"
                                       << "series/7"
                                       << "m3u-3rnk0l8fdjn2";
        QTest::newRow("xtream dots only") << "http://h/live/u/p/..."
                                          << "live/..."
                                          << "m3u-ckva79qxp2li";
        QTest::newRow("xtream two dots") << "http://h/live/u/p/1.2.ts"
                                         << "live/1"
                                         << "m3u-c9dhxw5f21v";
        QTest::newRow("xtream leading dot") << "http://h/live/u/p/.5.ts"
                                            << "live/5"
                                            << "m3u-c9f22bsra3z";
        QTest::newRow("xtream empty pieces, id case kept") << "http://h/live//u/p/AbC.ts"
                                                           << "live/AbC"
                                                           << "m3u-9wjrrirugk74";
        QTest::newRow("directory before kind") << "http://h/x/live/u/p/1.ts"
                                               << "h/x/live/u/p/1.ts"
                                               << "m3u-oe82fzhltu73";
        QTest::newRow("encoded slash makes five pieces") << "http://h/live/u%2Fx/p/1.ts"
                                                         << "h/live/u%2Fx/p/1.ts"
                                                         << "m3u-g5xqmiz83st3";
        QTest::newRow("three pieces") << "http://h/live/u/p"
                                      << "h/live/u/p"
                                      << "m3u-jhlgryocvso9";

        // General form.
        QTest::newRow("volatile dropped, sorted, host lower-cased")
            << "http://Example.COM/path/Stream.m3u8?token=abc&b=2&a=1&username=joe&KEY=x"
            << "example.com/path/Stream.m3u8?a=1&b=2&username=joe"
            << "m3u-dqd4yz2o3r8q";
        QTest::newRow("user, password, fragment and scheme dropped, default port kept")
            << "https://user:pw@Example.com:443/x?Token=1#frag"
            << "example.com:443/x"
            << "m3u-1rpvfzmqf2ru";
        QTest::newRow("item without value") << "http://h/a?b"
                                            << "h/a?b"
                                            << "m3u-4xx4ntvi7wgq";
        QTest::newRow("item with empty value") << "http://h/a?b="
                                               << "h/a?b="
                                               << "m3u-uur3o0bpbjgl";
        QTest::newRow("scalar order") << "http://h/?%F0%9F%98%80=1&%EF%BD%B1=2&z=3&%C3%A9=4&f=5"
                                      << "h/?f=5&z=3&%C3%A9=4&%EF%BD%B1=2&%F0%9F%98%80=1"
                                      << "m3u-o3lvgu099o8e";
        QTest::newRow("composed before comparing") << "http://h/?e%CC%81=1&f=2"
                                                   << "h/?f=2&e%CC%81=1"
                                                   << "m3u-k99es1byaf7a";
        QTest::newRow("encoding of names and values") << "http://h/?q=a%20b%26c%3Dd+e%25f%23g/h?i@j!$'()*,;:&n%3Dm=1"
                                                      << "h/?n%3Dm=1&q=a%20b%26c=d+e%25f%23g/h?i@j!$'()*,;:"
                                                      << "m3u-lau1xvzrt3pb";
        QTest::newRow("ampersand name, equals value") << "http://h/p?%26=%3D"
                                                      << "h/p?%26=="
                                                      << "m3u-pz34fa1ntnku";
        QTest::newRow("ipv6 host") << "http://[2409:8087::E5]:6610/PLTV/index.m3u8"
                                   << "[2409:8087::e5]:6610/PLTV/index.m3u8"
                                   << "m3u-uumqj4p88dxx";
        QTest::newRow("port in decimal") << "http://H:08/x"
                                         << "h:8/x"
                                         << "m3u-2hp1m5zbk6ui";
        QTest::newRow("empty port") << "http://h:/x"
                                    << "h/x"
                                    << "m3u-sl5vln6ro3zk";
        QTest::newRow("question mark alone") << "http://h/x?"
                                             << "h/x"
                                             << "m3u-sl5vln6ro3zk";
        QTest::newRow("only volatile items") << "http://h/x?token=1&SIG=2"
                                             << "h/x"
                                             << "m3u-sl5vln6ro3zk";
        QTest::newRow("empty pairs") << "http://h/x?&b&&a="
                                     << "h/x?&&a=&b"
                                     << "m3u-wp30rhlerbmv";
        QTest::newRow("no value sorts as empty, stable") << "http://h/x?a=2&a&a=1&a="
                                                         << "h/x?a&a=&a=1&a=2"
                                                         << "m3u-7hps0lhk1eox";
        QTest::newRow("path encoded as for the network") << QStringLiteral("http://h/a b/ü.ts") << "h/a%20b/%C3%BC.ts"
                                                         << "m3u-g4q6dy0bmpfz";
        QTest::newRow("same path already encoded") << "http://h/a%20b/%C3%BC.ts"
                                                   << "h/a%20b/%C3%BC.ts"
                                                   << "m3u-g4q6dy0bmpfz";
        QTest::newRow("path escapes as written") << "http://h/a%2fB"
                                                 << "h/a%2fB"
                                                 << "m3u-6d4sldebafso";
        QTest::newRow("decoded host") << "http://b%C3%BCcher.DE/x" << QStringLiteral("bücher.de/x")
                                      << "m3u-sns045pf0q20";
        QTest::newRow("no host") << "mailto:x?b=1"
                                 << "x?b=1"
                                 << "m3u-q42h0ua1z0xk";
    }

    void identity()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QFETCH(QString, id);
        const Url parsed = url(address);
        QCOMPARE(ContentIdentity::normalizedKey(parsed), key);
        QCOMPARE(ContentIdentity::stableHash(parsed), ContentIdentity::stableHash(key));
        QCOMPARE(ContentIdentity::channelID(parsed), id);
    }

    // The hash read off the address equals the hash of the key built from it, whichever road
    // the address takes.
    void hashOfTheAddressIsThatOfItsKey_data()
    {
        QTest::addColumn<QString>("address");
        for (const QString &address : {
                 QStringLiteral("http://h.example:8080/live/u/p/123.ts"),
                 QStringLiteral("http://h/SeRiEs/u/p/..."),
                 QStringLiteral("http://h/movie/u/p/.5.mkv?token=1#f"),
                 QStringLiteral("http://h/live/u/p/\u00fc\u20ac\U0001F600.ts"),
                 QStringLiteral("http://h/l\u0130ve/u/p/1.ts"),
                 QStringLiteral("http://h/\u212Aind/u/p/1.ts"),
                 QStringLiteral("http://h/live/u/p/%31.ts"),
                 QStringLiteral("http://h/live/u%2Fx/p/1.ts"),
                 QStringLiteral("http://EXAMPLE.com:0080/a/b?"),
                 QStringLiteral("http://h:0/x"),
                 QStringLiteral("http://h:000/x"),
                 QStringLiteral("http://h:/x"),
                 QStringLiteral("http://b\u00fc.DE/x"),
                 QStringLiteral("http://b%C3%BC.de/x"),
                 QStringLiteral("http://h/a|b/c d"),
                 QStringLiteral("http://h/a%zz"),
                 QStringLiteral("http://h/%"),
                 QStringLiteral("http://h/a%20b/%C3%BC.ts"),
                 QStringLiteral("http://h/x?a=1&b"),
                 QStringLiteral("rtmp://U:P@h/app/stream"),
                 QStringLiteral("http://h"),
                 QStringLiteral("http:///x"),
                 QStringLiteral("/relative/live/a/b"),
                 QStringLiteral("http://[::1]:80/x"),
                 QStringLiteral("http://h/a/b/c/d/e"),
                 QStringLiteral("http://h//live//a/b/7.ts/"),
             })
            QTest::newRow(qPrintable(address)) << address;
    }

    void hashOfTheAddressIsThatOfItsKey()
    {
        QFETCH(QString, address);
        const Url parsed = url(address);
        QCOMPARE(
            ContentIdentity::stableHash(parsed), ContentIdentity::stableHash(ContentIdentity::normalizedKey(parsed)));
    }

    void changesThatKeepTheIdentity()
    {
        const QString id = ContentIdentity::channelID(url(QStringLiteral("http://cdn.example/tv/one.m3u8?a=1&b=2")));
        const char *same[] = {
            "https://cdn.example/tv/one.m3u8?a=1&b=2",
            "http://joe:secret@cdn.example/tv/one.m3u8?a=1&b=2",
            "http://cdn.example/tv/one.m3u8?a=1&b=2#start",
            "http://CDN.Example/tv/one.m3u8?a=1&b=2",
            "http://cdn.example/tv/one.m3u8?b=2&a=1",
            "http://cdn.example/tv/one.m3u8?a=1&Token=x1&b=2&PASSWORD=p&wmsAuthSign=s&Key-Pair-Id=k&expires=9",
        };
        for (const char *address : same)
            QVERIFY2(ContentIdentity::channelID(url(QString::fromLatin1(address))) == id, address);

        const char *different[] = {
            "http://cdn.example/tv/one.m3u8?a=1&b=2&username=joe",
            "http://cdn.example:80/tv/one.m3u8?a=1&b=2",
            "http://cdn.example/tv/One.m3u8?a=1&b=2",
            "http://cdn.example/tv/one.m3u8/?a=1&b=2",
            "http://cdn.example/tv/one.m3u8?a=1&b=3",
            "http://cdn.example/tv/one.m3u8?a=1&b=2&user=x",
        };
        for (const char *address : different)
            QVERIFY2(ContentIdentity::channelID(url(QString::fromLatin1(address))) != id, address);
    }

    void xtreamKeyIgnoresEverythingElse()
    {
        const char *addresses[] = {
            "http://portal.example:8080/live/anna/pw1/123.ts",
            "https://other.example/live/bert/pw2/123.m3u8",
            "http://other.example/LIVE/bert/pw2/123?token=1#x",
            "http://u:p@[::1]:1/live/a/b/123.mkv",
        };
        for (const char *address : addresses)
            QVERIFY2(ContentIdentity::normalizedKey(url(QString::fromLatin1(address))) == u"live/123", address);
    }

    // The pieces of a portal's path are those between slashes that are not empty, and the
    // stream id is the first piece of the last one between dots that is not empty.
    void xtreamPathPieces_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty pieces") << "http://h//live//a/b/123.ts/"
                                      << "live/123";
        QTest::newRow("leading dots") << "http://h/live/a/b/..7.ts"
                                      << "live/7";
        QTest::newRow("dots only") << "http://h/live/a/b/..."
                                   << "live/...";
        QTest::newRow("five pieces") << "http://h/live/a/b/c/123.ts"
                                     << "h/live/a/b/c/123.ts";
        QTest::newRow("three pieces") << "http://h/live/a/123.ts"
                                      << "h/live/a/123.ts";
    }

    void xtreamPathPieces()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QCOMPARE(ContentIdentity::normalizedKey(url(address)), key);
    }

    void migrateChannelID_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("migrated");
        QTest::newRow("current form") << "m3u-qhig420v733k"
                                      << "m3u-qhig420v733k";
        QTest::newRow("portal id") << "1234"
                                   << "1234";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("xtream address") << "http://portal.example:8080/live/anna/pw/123.ts"
                                        << "m3u-qhig420v733k";
        QTest::newRow("general address") << "HTTP://H/x?token=1"
                                         << "m3u-sl5vln6ro3zk";
        QTest::newRow("no scheme") << "//h/x://y"
                                   << "//h/x://y";
        QTest::newRow("no host") << "file:///live/a/b/1.ts"
                                 << "file:///live/a/b/1.ts";
        QTest::newRow("empty host with port") << "http://:80/x"
                                              << "http://:80/x";
        QTest::newRow("not an address") << "a b://h/x"
                                        << "a b://h/x";
    }

    void migrateChannelID()
    {
        QFETCH(QString, stored);
        QFETCH(QString, migrated);
        QCOMPARE(ContentIdentity::migrateChannelID(stored), migrated);
        QCOMPARE(ContentIdentity::migrateChannelID(migrated), migrated);
    }

    void constants()
    {
        QCOMPARE(ContentIdentity::volatileQueryNames().size(), 17);
        for (const QStringView name : ContentIdentity::kVolatileQueryNames)
            QVERIFY(ContentIdentity::volatileQueryNames().contains(name.toString()));
        for (const char *kept : { "username", "user", "type", "output" })
            QVERIFY(!ContentIdentity::volatileQueryNames().contains(QString::fromLatin1(kept)));
        QCOMPARE(ContentIdentity::xtreamPathKinds(),
            (QSet<QString> { QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series") }));
        QCOMPARE(ContentIdentity::kIdentifierDigits.size(), 36);
    }
};

QTEST_GUILESS_MAIN(ContentIdentityTest)
#include "ContentIdentityTest.moc"
