/*
 * Pins down the German texts and the equality of XtreamError, and checks two helpers that work on
 * plain input: isCutShort() on answer bodies and normalize() on typed server addresses. Nothing
 * here uses the network. Apart from equality(), the tests are table-driven: a function ending in
 * _data fills the rows, and Qt Test then runs the function of the same name without the ending
 * once per row. The errors for messages() take a detour through m_errors, with the rows holding
 * only positions in that list.
 */
#include "Network/Xtream/XtreamError.h"

#include "Network/Http/URLError.h"
#include "Network/Xtream/XtreamDecoding.h"
#include "Network/Xtream/XtreamServerURL.h"

#include <QtTest>

class XtreamErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messages_data()
    {
        // A plain int serves as the column, so the error type itself need not pass through the
        // test data.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        // The status text must appear unchanged: "dIsAbLeD %1" keeps its mixed case, and its "%1"
        // must not be taken for a placeholder. Among the network codes, a missing connection,
        // -1001 and -1003 have their own wording, while the other three rows share the general
        // one.
        const QList<std::pair<XtreamError, QString>> cases {
            { XtreamError::accountInactive(QStringLiteral("Expired")),
                QStringLiteral("Das Konto ist nicht aktiv (Status: Expired).") },
            { XtreamError::accountInactive(QStringLiteral("dIsAbLeD %1")),
                QStringLiteral("Das Konto ist nicht aktiv (Status: dIsAbLeD %1).") },
            { XtreamError::httpStatus(404), QStringLiteral("Der Server hat mit Fehler 404 geantwortet.") },
            { XtreamError::httpStatus(0), QStringLiteral("Der Server hat mit Fehler 0 geantwortet.") },
            { XtreamError::network(URLError::notConnectedToInternet), QStringLiteral("Keine Internetverbindung.") },
            { XtreamError::network(-1001), QStringLiteral("Der Server antwortet nicht (Zeitüberschreitung).") },
            { XtreamError::network(-1003), QStringLiteral("Der Server wurde nicht gefunden. Prüfe die Adresse.") },
            { XtreamError::network(URLError::badServerResponse), QStringLiteral("Der Server ist nicht erreichbar.") },
            { XtreamError::network(URLError::cancelled), QStringLiteral("Der Server ist nicht erreichbar.") },
            { XtreamError::network(URLError::cannotConnectToHost), QStringLiteral("Der Server ist nicht erreichbar.") },
            { XtreamError::invalidServerURL(), QStringLiteral("Die Server-Adresse ist ungültig.") },
            { XtreamError::invalidCredentials(), QStringLiteral("Benutzername oder Passwort sind falsch.") },
            { XtreamError::unexpectedResponse(),
                QStringLiteral("Der Server hat keine gültige Xtream-Antwort geliefert. Prüfe die Adresse.") },
        };
        // Positions start at 0 again should the table be filled anew.
        m_errors.clear();
        for (const auto &[error, message] : cases) {
            // The size is read before the append below, so it is the position the error is about
            // to get: 0 for the first case, 1 for the second.
            QTest::newRow(qPrintable(error.debugDescription())) << int(m_errors.size()) << message;
            m_errors.append(error);
        }
    }

    void messages()
    {
        QFETCH(int, index);
        QFETCH(QString, message);
        QCOMPARE(m_errors.at(index).userMessage(), message);
        // Thrown through the base, the message stays the case's own.
        try {
            throw m_errors.at(index);
        } catch (const AppError &error) {
            // Caught by reference, so the object is not sliced down to AppError and its own
            // message can still be reached.
            QCOMPARE(error.userMessage(), message);
        }
    }

    // Equality covers both the case and the value it carries, and both operators are exercised.
    // Status texts compare with regard to upper and lower case.
    void equality()
    {
        QVERIFY(XtreamError::httpStatus(502) != XtreamError::httpStatus(503));
        QVERIFY(XtreamError::httpStatus(502) == XtreamError::httpStatus(502));
        QVERIFY(XtreamError::invalidCredentials() == XtreamError::invalidCredentials());
        QVERIFY(XtreamError::invalidCredentials() != XtreamError::invalidServerURL());
        QVERIFY(XtreamError::accountInactive(QStringLiteral("Expired"))
            == XtreamError::accountInactive(QStringLiteral("Expired")));
        QVERIFY(XtreamError::accountInactive(QStringLiteral("Expired"))
            != XtreamError::accountInactive(QStringLiteral("expired")));
        QVERIFY(XtreamError::network(-1001) == XtreamError::network(-1001));
        QVERIFY(XtreamError::network(-1001) != XtreamError::network(-1009));
        // The same number in two cases is still two different failures.
        QVERIFY(XtreamError::network(500) != XtreamError::httpStatus(500));
        QVERIFY(XtreamError::unexpectedResponse() == XtreamError::unexpectedResponse());
    }

    // Which answers read as cut off on their way, and so fail with the words of a broken
    // transfer rather than those of a wrong address.
    void answersCutShort_data()
    {
        // The rows ask for true only where an answer opens with a bracket, after white space or a
        // byte order mark if present, and its outermost bracket is never closed.
        // "[{"a":1},{"b":2}" has two complete entries but lacks the final "]", so it counts as
        // cut.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("empty list") << QByteArray("[]") << false;
        QTest::newRow("object with white space after it") << QByteArray(" {\"a\":{}}\r\n") << false;
        QTest::newRow("list cut after an entry") << QByteArray("[{\"a\":1},{\"b\":2}") << true;
        QTest::newRow("list cut inside a text") << QByteArray("[{\"name\":\"Ein") << true;
        QTest::newRow("only the opening bracket") << QByteArray("{") << true;
        // An empty body has no opening bracket, so it does not count as cut off.
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("a page of the wrong server") << QByteArray("<html><body>") << false;
        // The "[" is no hex digit and therefore ends the last escape. Text starting with a digit
        // or a letter from a to f would be drawn into it.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[1,2") << true;
    }

    void answersCutShort()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, cutShort);
        QCOMPARE(XtreamDecoding::isCutShort(body), cutShort);
    }

    void normalize_data()
    {
        // What remains of an address is scheme, lower-case host and an explicit port. Path, query,
        // fragment and credentials go, and "http" is put in where no scheme was typed.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("copied player-API address") << " \tMy.Portal.EXAMPLE:8080/player_api.php?username=u&password=p\n"
                                                   << "http://my.portal.example:8080";
        QTest::newRow("bare host") << "portal.example"
                                   << "http://portal.example";
        QTest::newRow("upper-case scheme") << "HTTPS://Portal.Example/"
                                           << "https://portal.example";
        // The password contains a colon itself, so the first colon after the scheme does not mark
        // the port. The host begins after the "@", and 81 is its port.
        QTest::newRow("credentials dropped") << "http://user:pa:ss@portal.example:81/x#frag"
                                             << "http://portal.example:81";
        QTest::newRow("credentials without scheme") << "user:secret@portal.example"
                                                    << "http://portal.example";
        // A typed port is kept even where it equals the default of the scheme. Only an empty one,
        // as in the next row, goes together with its colon.
        QTest::newRow("default port stays") << "http://portal.example:80"
                                            << "http://portal.example:80";
        QTest::newRow("empty port") << "http://portal.example:/path"
                                    << "http://portal.example";
        // The port is read as a number, so 08080 becomes 8080.
        QTest::newRow("port leading zero") << "portal.example:08080"
                                           << "http://portal.example:8080";
        QTest::newRow("ipv4") << "10.0.0.1:25461"
                              << "http://10.0.0.1:25461";
        QTest::newRow("ipv6") << "http://[FE80::1]:8000/"
                              << "http://[fe80::1]:8000";
        // Trimming must reach beyond ASCII: a line separator stands in front here and a no-break
        // space behind.
        QTest::newRow("line breaks around") << "\r\n\u2028portal.example\u00A0"
                                            << "http://portal.example";
    }

    void normalize()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Compares the exact text, so a trailing slash would already fail.
        QCOMPARE(XtreamServerURL::normalize(input).text(), expected);
    }

    void normalizeRefuses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        // Nothing is left once the blanks are trimmed, the wide U+3000 included, so this ends like
        // the empty input.
        QTest::newRow("blanks and line breaks") << " \t\r\n\u3000 ";
        QTest::newRow("ftp") << "ftp://portal.example";
        QTest::newRow("rtmp") << "rtmp://portal.example/live";
        QTest::newRow("scheme sequence only in the query") << "portal.example/get.php?next=http://other.example";
        QTest::newRow("no host") << "http:///player_api.php";
        QTest::newRow("empty host with port") << "http://:8080";
        // One above 65535, the highest number a 16-bit port can hold.
        QTest::newRow("port out of range") << "portal.example:65536";
        QTest::newRow("port not a number") << "portal.example:80a";
        // Blanks are dropped only around an address. Inside the host they make it invalid.
        QTest::newRow("blank inside the host") << "my portal.example";
        QTest::newRow("unclosed ip literal") << "http://[::1/";
        QTest::newRow("control character") << "portal\u0001.example";
    }

    void normalizeRefuses()
    {
        QFETCH(QString, input);
        try {
            const Url url = XtreamServerURL::normalize(input);
            // Reached only if nothing was thrown, and shows what the input was turned into. An
            // exception of another type is not caught below and fails the test too.
            QFAIL(qPrintable(QStringLiteral("accepted as ") + url.text()));
        } catch (const XtreamError &error) {
            QCOMPARE(error, XtreamError::invalidServerURL());
            QCOMPARE(error.userMessage(), QStringLiteral("Die Server-Adresse ist ungültig."));
        }
    }

private:
    // Filled by messages_data() and read by messages(). The order must match the rows, since each
    // row knows its error only by position.
    QList<XtreamError> m_errors;
};

QTEST_GUILESS_MAIN(XtreamErrorTest)
#include "XtreamErrorTest.moc"
