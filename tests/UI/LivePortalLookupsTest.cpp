/*
 * Checks the two account lookups of the live tab against a loopback HTTP server that plays the
 * portal. A test routes a canned answer for player_api.php, builds the lookup over a
 * URLSessionHTTPClient, awaits the task it returns and compares the decoded value. The two lookups
 * treat failure differently: the account lookup gives an empty optional, while the zone lookup
 * lets its task fail with an XtreamError. Each test function and data row gets its own server from
 * init, so no route carries over.
 */
#include "UI/Live/LivePortalLookups.h"

#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/Xtream/XtreamError.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QtTest>

namespace {

using Response = LoopbackHttpServer::Response;

// Glues the JSON together from raw bytes, so the arguments must not hold quotes or backslashes.
// The expiry travels as a string of seconds, and auth stays 1 for each status: a banned account
// differs here by its status text alone.
Response login(const QByteArray &status, const QByteArray &expiry, const QByteArray &zone)
{
    return Response { 200, {}, { { "Content-Type", "application/json" } },
        "{\"user_info\":{\"username\":\"anna\",\"auth\":1,\"status\":\"" + status + "\",\"exp_date\":\"" + expiry
            + "\"},\"server_info\":{\"timezone\":\"" + zone + "\"}}" };
}

} // namespace

class LivePortalLookupsTest : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer *m_server = nullptr;

    XtreamCredentials credentials() const
    {
        return XtreamCredentials { url(m_server->address()), QStringLiteral("anna"), QStringLiteral("geheim") };
    }

    void answer(const Response &response)
    {
        // User and password repeat those of credentials() and have to change together with them.
        m_server->route(QStringLiteral("/player_api.php"), QStringLiteral("username=anna&password=geheim"), response);
    }

private Q_SLOTS:
    void init()
    {
        m_server = new LoopbackHttpServer(this);
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
    }

    void accountIsReadWhateverItsStatus_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<std::optional<Instant>>("expiry");
        QTest::newRow("active") << QByteArray("Active") << std::optional<Instant>(Instant(1'900'000'000));
        QTest::newRow("expired") << QByteArray("Expired") << std::optional<Instant>(Instant(1'600'000'000));
        QTest::newRow("banned") << QByteArray("Banned") << std::optional<Instant>(Instant(1'900'000'000));
    }

    void accountIsReadWhateverItsStatus()
    {
        QFETCH(QByteArray, status);
        QFETCH(std::optional<Instant>, expiry);
        // Sent as whole seconds, the expiry must come back as the same Instant. Each data row sets
        // one, which the dereference relies on.
        answer(login(status, QByteArray::number(qint64(expiry->secondsSince1970)), "Europe/Zurich"));
        const auto lookup = LivePortalLookups::accountInfo(std::make_shared<URLSessionHTTPClient>(20));
        const std::optional<XtreamAccountInfo> info = awaitTask(lookup(credentials()));
        QVERIFY(info);
        QCOMPARE(info->status, QString::fromLatin1(status));
        QCOMPARE(info->expirationDate, expiry);
    }

    void accountLookupGivesNoneOnFailure()
    {
        answer(Response { 500 });
        const auto lookup = LivePortalLookups::accountInfo(std::make_shared<URLSessionHTTPClient>(20));
        QVERIFY(!awaitTask(lookup(credentials())));
    }

    void serverTimeZone_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("named zone") << QByteArray("Active") << QByteArray("Europe/Zurich")
                                    << QByteArray("Europe/Zurich");
        QTest::newRow("no zone") << QByteArray("Active") << QByteArray("") << QByteArray();
        QTest::newRow("not a zone") << QByteArray("Active") << QByteArray("Mars/Olympus") << QByteArray();
    }

    void serverTimeZone()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, expected);
        answer(login(status, "1900000000", zone));
        const auto lookup = LivePortalLookups::serverTimeZone(std::make_shared<URLSessionHTTPClient>(20));
        const std::optional<QTimeZone> found = awaitTask(lookup(credentials()));
        // An empty id stands for no zone, so one column covers both outcomes: "Europe/Zurich"
        // expects itself back, "Mars/Olympus" expects the empty array.
        QCOMPARE(found ? found->id() : QByteArray(), expected);
    }

    void failedSignInFailsTheZoneLookup()
    {
        // The model remembers no answer for a failure, so it must be told apart from "no zone".
        answer(login("Banned", "1900000000", "Europe/Zurich"));
        const auto lookup = LivePortalLookups::serverTimeZone(std::make_shared<URLSessionHTTPClient>(20));
        QVERIFY(waitForOutcome(lookup(credentials())).errorAs<XtreamError>());
    }
};

QTEST_MAIN(LivePortalLookupsTest)
#include "LivePortalLookupsTest.moc"
