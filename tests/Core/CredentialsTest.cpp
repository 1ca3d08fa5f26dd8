#include "Core/Records/SourceCredentials.h"
#include "Core/Records/XtreamCredentials.h"
#include "Core/Rules/SourceFingerprint.h"
#include "tests/support/TestUrl.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QtTest>

#include <functional>

namespace {

SourceCredentials xtream(const QString &server, const QString &username, const QString &password)
{
    return SourceCredentials::xtream(XtreamCredentials { url(server), username, password });
}

SourceCredentials playlist(const QString &address)
{
    return SourceCredentials::m3uURL(url(address));
}

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

template <typename T> QString debugText(const T &value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}

// The outcome of a read: "ok", or "<case> at <path>: <description>".
QString readOutcome(const QByteArray &bytes)
{
    try {
        SourceCredentials::fromJsonBytes(bytes);
    } catch (const JsonError &error) {
        return JsonError::caseName(error.errorCase()) + QStringLiteral(" at ") + error.codingPath().join(u'/')
            + QStringLiteral(": ") + error.description();
    }
    return QStringLiteral("ok");
}

} // namespace

class CredentialsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textFormHidesSecrets_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain host") << "http://portal.example.com"
                                    << "XtreamCredentials(server: portal.example.com, username: ***, password: ***)";
        QTest::newRow("case and port kept out")
            << "https://Portal.Example.COM:8443/c/"
            << "XtreamCredentials(server: Portal.Example.COM, username: ***, password: ***)";
        QTest::newRow("user info in the address")
            << "http://anna:geheim@portal.example/"
            << "XtreamCredentials(server: portal.example, username: ***, password: ***)";
        QTest::newRow("percent-encoded host")
            << "http://z%C3%BCri.example/"
            << "XtreamCredentials(server: z%C3%BCri.example, username: ***, password: ***)";
        QTest::newRow("IPv6 literal") << "http://[2001:db8::1]:8080/"
                                      << "XtreamCredentials(server: [2001:db8::1], username: ***, password: ***)";
        QTest::newRow("no host") << "portal.example.com"
                                 << "XtreamCredentials(server: ?, username: ***, password: ***)";
        QTest::newRow("empty host") << "http:///player_api.php"
                                    << "XtreamCredentials(server: ?, username: ***, password: ***)";
    }

    void textFormHidesSecrets()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        const XtreamCredentials credentials { url(server), QStringLiteral("anna"), QStringLiteral("geheim") };
        QCOMPARE(credentials.description(), expected);
        QVERIFY(credentials.description().endsWith(QStringLiteral(", username: ***, password: ***)")));
        // The debug form is the same text, also inside the enumeration's.
        QCOMPARE(debugText(credentials), expected);
        const QString wrapped = debugText(SourceCredentials::xtream(credentials));
        QCOMPARE(wrapped, QStringLiteral("SourceCredentials.xtream(") + expected + u')');
        for (const QString &text : { credentials.description(), wrapped }) {
            QVERIFY(!text.contains(QStringLiteral("anna")));
            QVERIFY(!text.contains(QStringLiteral("geheim")));
        }
    }

    void playlistTextFormHidesSecrets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("remote") << "http://anna:geheim@lists.example:8080/get.php?username=anna&password=geheim"
                                << "SourceCredentials.m3uURL(server: lists.example)";
        QTest::newRow("portal path") << "http://lists.example/anna/geheim/list.m3u"
                                     << "SourceCredentials.m3uURL(server: lists.example)";
        QTest::newRow("local file") << "file:///home/anna/Listen/Meine%20Liste.m3u"
                                    << "SourceCredentials.m3uURL(file: Meine Liste.m3u)";
        QTest::newRow("no host") << "lists/anna.m3u"
                                 << "SourceCredentials.m3uURL(server: ?)";
    }

    void playlistTextFormHidesSecrets()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const SourceCredentials credentials = playlist(address);
        QCOMPARE(credentials.description(), expected);
        QCOMPARE(debugText(credentials), expected);
        QVERIFY(!debugText(credentials).contains(QStringLiteral("geheim")));
    }

    void casesAndAccessors()
    {
        const SourceCredentials portal
            = xtream(QStringLiteral("http://p.example"), QStringLiteral("u"), QStringLiteral("p"));
        QCOMPARE(portal.kind(), SourceCredentials::Case::xtream);
        QCOMPARE(portal.xtreamCredentials(),
            std::optional(XtreamCredentials {
                url(QStringLiteral("http://p.example")), QStringLiteral("u"), QStringLiteral("p") }));
        QCOMPARE(portal.playlistURL(), std::nullopt);
        const SourceCredentials list = playlist(QStringLiteral("http://l.example/a.m3u"));
        QCOMPARE(list.kind(), SourceCredentials::Case::m3uURL);
        QCOMPARE(list.playlistURL(), std::optional(url(QStringLiteral("http://l.example/a.m3u"))));
        QCOMPARE(list.xtreamCredentials(), std::nullopt);
    }

    void equality_data()
    {
        QTest::addColumn<SourceCredentials>("first");
        QTest::addColumn<SourceCredentials>("second");
        QTest::addColumn<bool>("equal");
        const QString server = QStringLiteral("http://p.example:8080");
        const QString user = QStringLiteral("anna");
        const QString password = QStringLiteral("geheim");
        QTest::newRow("same portal") << xtream(server, user, password) << xtream(server, user, password) << true;
        QTest::newRow("password") << xtream(server, user, password) << xtream(server, user, QStringLiteral("Geheim"))
                                  << false;
        QTest::newRow("user") << xtream(server, user, password) << xtream(server, QStringLiteral("Anna"), password)
                              << false;
        QTest::newRow("server text") << xtream(server, user, password)
                                     << xtream(QStringLiteral("http://P.example:8080"), user, password) << false;
        QTest::newRow("same playlist") << playlist(server) << playlist(server) << true;
        QTest::newRow("playlist text") << playlist(server) << playlist(server + u'/') << false;
        QTest::newRow("case") << xtream(server, QString(), QString()) << playlist(server) << false;
    }

    void equality()
    {
        QFETCH(SourceCredentials, first);
        QFETCH(SourceCredentials, second);
        QFETCH(bool, equal);
        QCOMPARE(first == second, equal);
        QCOMPARE(qHash(first, 11) == qHash(second, 11), equal);
        if (const auto a = first.xtreamCredentials(), b = second.xtreamCredentials(); a && b) {
            QCOMPARE(*a == *b, equal);
            QCOMPARE(qHash(*a) == qHash(*b), equal);
        }
    }

    void keychainJsonForms()
    {
        const SourceCredentials portal
            = xtream(QStringLiteral("http://p.example:8080"), QStringLiteral("anna"), QStringLiteral("ge\"heim"));
        QCOMPARE(Json::parseObject(portal.toJsonBytes()),
            Json::parseObject("{\"xtream\": {\"_0\": {\"serverURL\": \"http://p.example:8080\", "
                              "\"username\": \"anna\", \"password\": \"ge\\\"heim\"}}}"));
        const SourceCredentials list = playlist(QStringLiteral("file:///home/anna/a%20b.m3u"));
        QCOMPARE(list.toJsonBytes(), QByteArray("{\"m3uURL\":{\"_0\":\"file:///home/anna/a%20b.m3u\"}}"));
    }

    void keychainJsonRoundTrip_data()
    {
        QTest::addColumn<SourceCredentials>("credentials");
        QTest::newRow("portal") << xtream(
            QStringLiteral("https://p.example/"), QStringLiteral("anna"), QStringLiteral("geheim"));
        QTest::newRow("portal, unusual texts") << xtream(QStringLiteral("http://[::1]:80"),
            QStringLiteral("Zoë \\ \"x\""), QString::fromUtf8("p\u00e4ss\nw\u00f6rd \U0001F511"));
        QTest::newRow("portal, empty texts") << xtream(QStringLiteral("http://p.example"), QString(), QString());
        QTest::newRow("remote playlist") << playlist(
            QStringLiteral("http://u:p@l.example/get.php?type=m3u_plus&token=x"));
        QTest::newRow("local playlist") << playlist(QStringLiteral("file:///tmp/Liste \u00e4.m3u"));
    }

    void keychainJsonRoundTrip()
    {
        QFETCH(SourceCredentials, credentials);
        QCOMPARE(SourceCredentials::fromJsonBytes(credentials.toJsonBytes()), credentials);
    }

    void keychainJsonFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("outcome");
        const QString invalidKeys = QStringLiteral("typeMismatch at : Invalid number of keys found, expected one.");
        QTest::newRow("both cases") << QByteArray(
            "{\"m3uURL\": {\"_0\": \"http://l.example/\"}, \"xtream\": {\"_0\": "
            "{\"serverURL\": \"http://p\", \"username\": \"u\", \"password\": \"p\"}}}")
                                    << invalidKeys;
        QTest::newRow("empty object") << QByteArray("{}") << invalidKeys;
        QTest::newRow("unknown case") << QByteArray("{\"m3u\": {\"_0\": \"http://l.example/\"}}") << invalidKeys;
        QTest::newRow("missing password")
            << QByteArray("{\"xtream\": {\"_0\": {\"serverURL\": \"http://p\", \"username\": \"u\"}}}")
            << "keyNotFound at xtream/_0/password: No value associated with key \"password\".";
        QTest::newRow("user name not text")
            << QByteArray("{\"xtream\": {\"_0\": {\"serverURL\": \"http://p\", \"username\": 5, \"password\": \"p\"}}}")
            << "typeMismatch at xtream/_0/username";
        QTest::newRow("server address does not parse") << QByteArray(
            "{\"xtream\": {\"_0\": {\"serverURL\": \"a b:c\", \"username\": \"u\", \"password\": \"p\"}}}")
                                                       << "dataCorrupted at xtream/_0/serverURL: Invalid URL string.";
        QTest::newRow("payload missing") << QByteArray("{\"xtream\": {}}") << "keyNotFound at xtream/_0";
        QTest::newRow("payload not an object")
            << QByteArray("{\"xtream\": {\"_0\": \"http://p\"}}") << "typeMismatch at xtream/_0";
        QTest::newRow("case value not an object")
            << QByteArray("{\"m3uURL\": \"http://l.example/\"}") << "typeMismatch at m3uURL";
        QTest::newRow("address not text") << QByteArray("{\"m3uURL\": {\"_0\": null}}") << "valueNotFound at m3uURL/_0";
        QTest::newRow("not JSON") << QByteArray("{\"m3uURL\": ") << "dataCorrupted at ";
        QTest::newRow("an array") << QByteArray("[]") << "typeMismatch at ";
    }

    void keychainJsonFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, outcome);
        const QString actual = readOutcome(json);
        if (outcome.contains(QStringLiteral(": ")))
            QCOMPARE(actual, outcome);
        else
            QCOMPARE(actual.section(QStringLiteral(": "), 0, 0), outcome);
    }

    void fingerprintText_data()
    {
        QTest::addColumn<SourceCredentials>("credentials");
        QTest::addColumn<QString>("text");
        QTest::newRow("portal with port") << xtream(
            QStringLiteral("https://Portal.Example:8080/c/"), QStringLiteral("Anna"), QStringLiteral("geheim"))
                                          << "xtream|portal.example:8080|anna";
        QTest::newRow("portal, port as written with a zero") << xtream(QStringLiteral("http://p.example:08"),
            QStringLiteral("u"), QStringLiteral("p")) << "xtream|p.example:8|u";
        QTest::newRow("portal, empty port") << xtream(QStringLiteral("http://p.example:/"), QStringLiteral("u"),
            QStringLiteral("p")) << "xtream|p.example|u";
        QTest::newRow("portal, host kept encoded")
            << xtream(QStringLiteral("http://Z%C3%BCri.example"), QString::fromUtf8("\u00c4nna"), QStringLiteral("p"))
            << QString::fromUtf8("xtream|z%c3%bcri.example|\u00e4nna");
        QTest::newRow("portal without host")
            << xtream(QStringLiteral("p.example"), QStringLiteral("u"), QStringLiteral("p")) << "xtream||u";
        QTest::newRow("local playlist") << playlist(QStringLiteral("file:///home/anna/Listen/Meine%20Liste.m3u"))
                                        << "m3u-file|Meine Liste.m3u";
        QTest::newRow("local playlist, letter case of scheme")
            << playlist(QStringLiteral("FILE:///tmp/a.m3u")) << "m3u-file|a.m3u";
        QTest::newRow("remote playlist") << playlist(
            QStringLiteral("https://anna:geheim@Lists.Example/get.php?username=anna&password=geheim&type=m3u#x"))
                                         << "m3u|lists.example/get.php?type=m3u&username=anna";
        QTest::newRow("remote playlist in portal form")
            << playlist(QStringLiteral("http://l.example/live/anna/geheim/42.m3u8")) << "m3u|live/42";
    }

    void fingerprintText()
    {
        QFETCH(SourceCredentials, credentials);
        QFETCH(QString, text);
        QCOMPARE(SourceFingerprint::fingerprint(credentials), sha256Hex(text));
    }

    void fingerprintDigits()
    {
        // Known SHA-256 vectors, so that the digest and its spelling are pinned, not only the text.
        QCOMPARE(SourceFingerprint::fingerprint(
                     xtream(QStringLiteral("http://example.com:8080"), QStringLiteral("alice"), QStringLiteral("x"))),
            QStringLiteral("bc455c336e7317830f05d861d491bc0058bc02b1591507d87f0207ccf5e41173"));
        QCOMPARE(SourceFingerprint::fingerprint(playlist(QStringLiteral("file:///data/my%20list.m3u"))),
            QStringLiteral("8557ef1c5576a999ad0cd19e1fd692e342df543a4fd290376022957fe3232689"));
    }

    void fingerprintSameSource_data()
    {
        QTest::addColumn<SourceCredentials>("first");
        QTest::addColumn<SourceCredentials>("second");
        QTest::addColumn<bool>("same");
        const SourceCredentials portal
            = xtream(QStringLiteral("http://portal.example:8080"), QStringLiteral("anna"), QStringLiteral("geheim"));
        QTest::newRow("password") << portal
                                  << xtream(QStringLiteral("http://portal.example:8080"), QStringLiteral("anna"),
                                         QStringLiteral("neu"))
                                  << true;
        QTest::newRow("letter case of host and user")
            << portal
            << xtream(QStringLiteral("http://PORTAL.example:8080"), QStringLiteral("ANNA"), QStringLiteral("geheim"))
            << true;
        QTest::newRow("scheme") << portal
                                << xtream(QStringLiteral("https://portal.example:8080"), QStringLiteral("anna"),
                                       QStringLiteral("geheim"))
                                << true;
        QTest::newRow("server path") << portal
                                     << xtream(QStringLiteral("http://portal.example:8080/c/index.php"),
                                            QStringLiteral("anna"), QStringLiteral("geheim"))
                                     << true;
        QTest::newRow("other port") << portal
                                    << xtream(QStringLiteral("http://portal.example:8081"), QStringLiteral("anna"),
                                           QStringLiteral("geheim"))
                                    << false;
        QTest::newRow("port written out against none")
            << xtream(QStringLiteral("http://portal.example:80"), QStringLiteral("anna"), QStringLiteral("geheim"))
            << xtream(QStringLiteral("http://portal.example"), QStringLiteral("anna"), QStringLiteral("geheim"))
            << false;
        QTest::newRow("other user") << portal
                                    << xtream(QStringLiteral("http://portal.example:8080"), QStringLiteral("ben"),
                                           QStringLiteral("geheim"))
                                    << false;
        QTest::newRow("token added") << playlist(QStringLiteral("http://l.example/list.m3u?type=m3u"))
                                     << playlist(QStringLiteral("http://l.example/list.m3u?type=m3u&token=abc"))
                                     << true;
        QTest::newRow("token changed") << playlist(QStringLiteral("http://l.example/list.m3u?token=abc"))
                                       << playlist(QStringLiteral("http://l.example/list.m3u?TOKEN=xyz")) << true;
        QTest::newRow("query order") << playlist(QStringLiteral("http://l.example/get.php?username=a&type=m3u"))
                                     << playlist(QStringLiteral("http://l.example/get.php?type=m3u&username=a"))
                                     << true;
        QTest::newRow("other account in query")
            << playlist(QStringLiteral("http://l.example/get.php?username=a&password=x"))
            << playlist(QStringLiteral("http://l.example/get.php?username=b&password=x")) << false;
        QTest::newRow("same file name, other folder") << playlist(QStringLiteral("file:///home/anna/a.m3u"))
                                                      << playlist(QStringLiteral("file:///media/usb/a.m3u")) << true;
        QTest::newRow("other file name") << playlist(QStringLiteral("file:///home/anna/a.m3u"))
                                         << playlist(QStringLiteral("file:///home/anna/b.m3u")) << false;
        QTest::newRow("local and remote") << playlist(QStringLiteral("file:///l.example/a.m3u"))
                                          << playlist(QStringLiteral("http://l.example/a.m3u")) << false;
        QTest::newRow("portal and playlist of one host")
            << xtream(QStringLiteral("http://l.example"), QStringLiteral("a"), QStringLiteral("p"))
            << playlist(QStringLiteral("http://l.example/get.php?username=a&password=p")) << false;
    }

    void fingerprintSameSource()
    {
        QFETCH(SourceCredentials, first);
        QFETCH(SourceCredentials, second);
        QFETCH(bool, same);
        const QString a = SourceFingerprint::fingerprint(first);
        QCOMPARE(a == SourceFingerprint::fingerprint(second), same);
        QCOMPARE(a.size(), 64);
        for (const QChar c : a)
            QVERIFY((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
        QVERIFY(!a.contains(QStringLiteral("geheim")));
    }
};

QTEST_GUILESS_MAIN(CredentialsTest)
#include "CredentialsTest.moc"
