#include "Core/Runtime/CancellationToken.h"
#include "Network/Http/NetworkAccess.h"
#include "Network/Http/URLError.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NetworkTestSupport.h"
#include "tests/support/TaskWaiting.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>

using Response = LoopbackHttpServer::Response;

Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

using namespace NetworkTestSupport;

namespace {

using Outcome = TaskOutcome<HTTPClient::Result>;

Outcome fetch(HTTPClient &client, HTTPRequest request, CancellationToken cancellation = {})
{
    return waitForOutcome(client.fetchData(std::move(request), std::move(cancellation)));
}

std::optional<int> urlErrorCodeOf(const Outcome &outcome)
{
    const std::optional<URLError> error = outcome.errorAs<URLError>();
    return error ? std::optional<int>(error->code()) : std::nullopt;
}

bool isCancelled(const Outcome &outcome)
{
    return outcome.errorAs<CancelledError>().has_value();
}

// Keeps the pieces of a body handed on as it arrives.
struct Collector : HTTPClient::BodyReceiver
{
    void receive(QByteArrayView piece) override { body.append(piece); }

    QByteArray body;
};

// Collects every message logged while it lives.
class LogCapture
{
public:
    LogCapture() { s_lines.clear(), m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(u'\n'); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class HTTPClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessions()
    {
        const URLSessionHTTPClient first(20);
        const URLSessionHTTPClient second(20.0);
        const URLSessionHTTPClient other(19.5);
        const URLSessionHTTPClient unset(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(first.session(), second.session());
        QCOMPARE(first.session(), NetworkAccess::shared());
        QVERIFY(other.session() != first.session());
        QVERIFY(unset.session() != first.session());
        QCOMPARE(other.session()->requestTimeout(), 19.5);
        QVERIFY(std::isnan(unset.session()->requestTimeout()));

        // One manager per thread: the same one for every request of this thread, another one on
        // another thread.
        QNetworkAccessManager *here = first.session()->manager();
        QCOMPARE(second.session()->manager(), here);
        QVERIFY(other.session()->manager() != here);
        QNetworkAccessManager *there = nullptr;
        QThread *thread = QThread::create([&] { there = NetworkAccess::shared()->manager(); });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        QVERIFY(there != nullptr);
        QVERIFY(there != here);
    }

    void statuses_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QByteArray>("body");
        const QByteArray text = noise(300000);
        const QByteArray gzipHeader = "Content-Encoding";
        QTest::newRow("200") << Response { .headers = { { "X-Eigen", "ja" } }, .body = "Grüezi" }
                             << QByteArray("Grüezi");
        QTest::newRow("204 empty") << Response { .status = 204 } << QByteArray();
        QTest::newRow("401 with a challenge")
            << Response { .status = 401, .headers = { { "WWW-Authenticate", "Basic realm=\"p\"" } }, .body = "nein" }
            << QByteArray("nein");
        QTest::newRow("403") << Response { .status = 403, .body = "{}" } << QByteArray("{}");
        QTest::newRow("404") << Response { .status = 404, .body = "fehlt" } << QByteArray("fehlt");
        QTest::newRow("500") << Response { .status = 500, .body = "{\"error\":1}" } << QByteArray("{\"error\":1}");
        QTest::newRow("503 chunked") << Response { .status = 503, .body = "später", .chunked = true, .pieceSize = 2 }
                                     << QByteArray("später");
        QTest::newRow("long, in pieces") << Response { .body = text, .pieceSize = 50000 } << text;
        QTest::newRow("gzip encoded") << Response { .body = text, .gzipEncoded = true } << text;
        QTest::newRow("gzip encoded, chunked")
            << Response { .body = text, .gzipEncoded = true, .chunked = true, .pieceSize = 7000 } << text;
        QTest::newRow("gzip encoded 404")
            << Response { .status = 404, .body = "fehlt", .gzipEncoded = true } << QByteArray("fehlt");
        QTest::newRow("two gzip members") << Response { .headers = { { gzipHeader, "gzip" } },
            .body = LoopbackHttpServer::gzip("erster ") + LoopbackHttpServer::gzip("zweiter") }
                                          << QByteArray("erster zweiter");
        // qCompress puts a four-byte length before the zlib stream.
        QTest::newRow("deflate encoded") << Response { .headers = { { gzipHeader, "deflate" } },
            .body = qCompress(text).mid(4) }
                                         << text;
    }

    void statuses()
    {
        QFETCH(Response, answer);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/player_api.php"), answer);

        URLSessionHTTPClient client(20);
        HTTPRequest request = requestFor(server.address(QStringLiteral("/player_api.php?username=u&password=p")));
        request.headers = { { "Accept", "application/json" } };
        request.timeout = 60;
        const Outcome outcome = fetch(client, request);

        QFETCH(QByteArray, body);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->response.statusCode, answer.status);
        QCOMPARE(outcome.value->body, body);
        for (const auto &[name, value] : answer.headers)
            QCOMPARE(outcome.value->response.header(name.toLower()), std::optional<QByteArray>(value));

        QCOMPARE(server.requestCount(), 1);
        const LoopbackHttpServer::Request received = server.requests().constFirst();
        QCOMPARE(received.method, QStringLiteral("GET"));
        QCOMPARE(received.query, QStringLiteral("username=u&password=p"));
        QCOMPARE(received.header("Accept"), QByteArray("application/json"));
        QVERIFY(received.header("Authorization").isEmpty());

        // Handed on as it arrives, the body is the same, unpacked, whatever the status.
        const auto receiver = std::make_shared<Collector>();
        const TaskOutcome<HTTPResponse> handed = waitForOutcome(client.fetchInto(request, receiver));
        QVERIFY(!handed.error);
        QCOMPARE(handed.value->statusCode, answer.status);
        QCOMPARE(handed.value->headers, outcome.value->response.headers);
        QCOMPARE(receiver->body, body);
    }

    void otherMethods()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/x"), Response { .headers = { { "X-Eigen", "ja" } }, .body = "Inhalt" });
        URLSessionHTTPClient client(20);
        for (const QByteArray &method : { QByteArrayLiteral("HEAD"), QByteArrayLiteral("DELETE") }) {
            HTTPRequest request = requestFor(server.address(QStringLiteral("/x")));
            request.method = method;
            const Outcome outcome = fetch(client, request);
            QVERIFY(!outcome.error);
            QCOMPARE(outcome.value->response.header("X-Eigen"), std::optional<QByteArray>("ja"));
            QCOMPARE(outcome.value->body, method == "HEAD" ? QByteArray() : QByteArray("Inhalt"));
            QCOMPARE(server.requests().constLast().method, QString::fromLatin1(method));
        }
    }

    void notHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("code");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname") << int(URLError::badServerResponse);
        QTest::newRow("data") << QStringLiteral("data:text/plain,hallo") << int(URLError::badServerResponse);
        QTest::newRow("other scheme") << QStringLiteral("rtmp://127.0.0.1/live") << int(URLError::unsupportedURL);
        QTest::newRow("no host") << QStringLiteral("http:///player_api.php") << int(URLError::badURL);
    }

    void notHttp()
    {
        QFETCH(QString, address);
        QFETCH(int, code);
        URLSessionHTTPClient client(20);
        QCOMPARE(urlErrorCodeOf(fetch(client, requestFor(address))), std::optional<int>(code));
    }

    void transportFailures_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<double>("clientTimeout");
        QTest::addColumn<int>("code");
        QTest::newRow("no answer within the client's time-out")
            << Response { .headerDelayMs = 5000 } << 0.2 << int(URLError::timedOut);
        QTest::newRow("body stalls after the headers")
            << Response { .body = QByteArray(1000, 'a'), .pieceSize = 10, .pieceDelayMs = 5000 } << 0.2
            << int(URLError::timedOut);
        QTest::newRow("truncated body") << Response { .body = QByteArray(100000, 'a'), .truncateAfter = 5000 } << 20.0
                                        << int(URLError::networkConnectionLost);
        // Qt 6.4 takes a compressed body cut short for a complete one; the length or the end of
        // the compressed stream must show it.
        QTest::newRow("truncated gzip body")
            << Response { .body = noise(200000), .gzipEncoded = true, .truncateAfter = 30000 } << 20.0
            << int(URLError::networkConnectionLost);
        QTest::newRow("truncated chunked gzip body") << Response {
            .body = noise(200000), .gzipEncoded = true, .chunked = true, .pieceSize = 10000, .truncateAfter = 35000
        } << 20.0 << int(URLError::networkConnectionLost);
        QTest::newRow("undecodable gzip body") << Response { .headers = { { "Content-Encoding", "gzip" } },
            .body = "kein gzip" } << 20.0 << int(URLError::cannotDecodeContentData);
        QTest::newRow("unrequested encoding") << Response { .headers = { { "Content-Encoding", "br" } }, .body = "abc" }
                                              << 20.0 << int(URLError::cannotDecodeContentData);
        QTest::newRow("closed without an answer")
            << Response { .closeWithoutAnswer = true } << 20.0 << int(URLError::networkConnectionLost);
    }

    void transportFailures()
    {
        QFETCH(Response, answer);
        QFETCH(double, clientTimeout);
        QFETCH(int, code);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/x"), answer);
        URLSessionHTTPClient client(clientTimeout);
        QCOMPARE(
            urlErrorCodeOf(fetch(client, requestFor(server.address(QStringLiteral("/x"))))), std::optional<int>(code));
    }

    void slowButSteadyBodyIsNoTimeout()
    {
        // The time-out is the idle time between pieces, not the time of the whole transfer.
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QByteArray body(40, 'z');
        server.route(QStringLiteral("/x"), Response { .body = body, .pieceSize = 4, .pieceDelayMs = 100 });
        URLSessionHTTPClient client(0.6);
        const Outcome outcome = fetch(client, requestFor(server.address(QStringLiteral("/x"))));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->body, body);
    }

    void requestTimeoutShorterThanClients()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/x"), Response { .headerDelayMs = 5000 });
        URLSessionHTTPClient client(20);
        HTTPRequest request = requestFor(server.address(QStringLiteral("/x")));
        request.timeout = 0.2;
        QCOMPARE(urlErrorCodeOf(fetch(client, request)), std::optional<int>(URLError::timedOut));
    }

    void transportCodes_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("code");
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << false << -1003;
        QTest::newRow("host not found, offline") << int(QNetworkReply::HostNotFoundError) << true << -1009;
        QTest::newRow("time-out") << int(QNetworkReply::TimeoutError) << false << -1001;
        QTest::newRow("time-out, offline") << int(QNetworkReply::TimeoutError) << true << -1009;
        QTest::newRow("unknown network error, offline") << int(QNetworkReply::UnknownNetworkError) << true << -1009;
        QTest::newRow("network session failed") << int(QNetworkReply::NetworkSessionFailedError) << false << -1009;
        QTest::newRow("temporary network failure")
            << int(QNetworkReply::TemporaryNetworkFailureError) << false << -1009;
        // A refusal comes from the host itself, so it is never a missing connection.
        QTest::newRow("refused, offline") << int(QNetworkReply::ConnectionRefusedError) << true << -1004;
        QTest::newRow("TLS handshake") << int(QNetworkReply::SslHandshakeFailedError) << false << -1200;
        QTest::newRow("connection closed") << int(QNetworkReply::RemoteHostClosedError) << false << -1005;
        QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << false << -999;
        QTest::newRow("unknown") << int(QNetworkReply::UnknownNetworkError) << false << -1;
    }

    void transportCodes()
    {
        QFETCH(int, error);
        QFETCH(bool, offline);
        QFETCH(int, code);
        QCOMPARE(NetworkAccess::urlErrorCode(QNetworkReply::NetworkError(error), offline), code);
    }

    void unreachable_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("code");
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort())
                                     << int(URLError::cannotConnectToHost);
        QTest::newRow("host not found") << QStringLiteral("http://ondivo-test.invalid/x") << hostNotFoundCode();
    }

    void unreachable()
    {
        QFETCH(QString, address);
        QFETCH(int, code);
        URLSessionHTTPClient client(20);
        QCOMPARE(urlErrorCodeOf(fetch(client, requestFor(address))), std::optional<int>(code));
    }

    void failuresNeverShowCredentials()
    {
        const LogCapture log;
        URLSessionHTTPClient client(20);
        const Outcome outcome = fetch(client,
            requestFor(
                QStringLiteral("http://anna:geheim1@ondivo-test.invalid/get.php?username=anna&password=geheim2")));
        QVERIFY(outcome.error);
        try {
            std::rethrow_exception(outcome.error);
        } catch (const URLError &error) {
            QVERIFY(!error.detail().isEmpty());
            QVERIFY2(
                !error.debugDescription().contains(QStringLiteral("geheim")), qPrintable(error.debugDescription()));
            QVERIFY(!error.userMessage().contains(QStringLiteral("geheim")));
        }
        QVERIFY(!log.text().isEmpty());
        QVERIFY2(!log.text().contains(QStringLiteral("geheim")), qPrintable(log.text()));
    }

    void cancellation()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/slow"), Response { .headerDelayMs = 10000 });
        URLSessionHTTPClient client(20);

        // Cancelled while waiting: the call ends at once with the cancellation, not a network error.
        CancellationSource source;
        QObject::connect(&server, &LoopbackHttpServer::requestReceived, &server, [&source] { source.cancel(); });
        QElapsedTimer elapsed;
        elapsed.start();
        const Outcome waiting = fetch(client, requestFor(server.address(QStringLiteral("/slow"))), source.token());
        QVERIFY(isCancelled(waiting));
        QVERIFY(elapsed.elapsed() < 5000);

        // Already cancelled: nothing is sent.
        const Outcome before = fetch(client, requestFor(server.address(QStringLiteral("/slow"))), source.token());
        QVERIFY(isCancelled(before));
        QCOMPARE(server.requestCount(), 1);

        // Cancelled from another thread.
        CancellationSource remote;
        QThread *thread = QThread::create([&remote] { remote.cancel(); });
        QObject::connect(&server, &LoopbackHttpServer::requestReceived, thread, [thread] { thread->start(); });
        const Outcome fromThread = fetch(client, requestFor(server.address(QStringLiteral("/slow"))), remote.token());
        QVERIFY(isCancelled(fromThread));
        QVERIFY(thread->wait(10000));
        delete thread;
    }

    void noCookiesKept()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/set"), Response { .headers = { { "Set-Cookie", "session=abc; Path=/" } } });
        server.route(QStringLiteral("/next"), Response {});
        URLSessionHTTPClient client(20);
        QVERIFY(!fetch(client, requestFor(server.address(QStringLiteral("/set")))).error);
        QVERIFY(!fetch(client, requestFor(server.address(QStringLiteral("/next")))).error);
        QCOMPARE(server.requestCount(), 2);
        QVERIFY(server.requests().at(1).header("Cookie").isEmpty());
    }

    void clientDroppedDuringRequest()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/x"), Response { .body = "da", .headerDelayMs = 100 });
        auto client = std::make_unique<URLSessionHTTPClient>(7.5);
        QCoro::Task<HTTPClient::Result> task = client->fetchData(requestFor(server.address(QStringLiteral("/x"))));
        client.reset();
        const Outcome outcome = waitForOutcome(std::move(task));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->body, QByteArray("da"));
    }

    void untrustedCertificateIsRefused()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString keyPath = directory.filePath(QStringLiteral("key.pem"));
        const QString certificatePath = directory.filePath(QStringLiteral("certificate.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"),
                certificatePath });
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            QSKIP("openssl cannot make a certificate here");
        QFile keyFile(keyPath);
        QFile certificateFile(certificatePath);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));

        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
        QSslServer server;
        server.setSslConfiguration(configuration);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int handshakes = 0;
        QObject::connect(&server, &QSslServer::startedEncryptionHandshake, &server, [&handshakes] { ++handshakes; });

        URLSessionHTTPClient client(20);
        const Outcome outcome
            = fetch(client, requestFor(QStringLiteral("https://127.0.0.1:%1/x").arg(server.serverPort())));
        QCOMPARE(urlErrorCodeOf(outcome), std::optional<int>(URLError::secureConnectionFailed));
        QCOMPARE(handshakes, 1);
    }
};

QTEST_GUILESS_MAIN(HTTPClientTest)
#include "HTTPClientTest.moc"
