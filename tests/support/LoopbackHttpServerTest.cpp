/*
 * Runs LoopbackHttpServer against real clients: QNetworkAccessManager in most tests, raw bytes on
 * a QTcpSocket where the exact wire text matters. A test creates its own server, calls listen()
 * before it asks for a port or URL, scripts routes and then waits. Client and server share one
 * thread, so nothing is answered until a wait spins the event loop. The helpers finished(),
 * exchange() and the QCoro tasks do that spinning. A new manager for each test keeps connections
 * apart, which lets the tests compare exact request and connection counts.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using Response = LoopbackHttpServer::Response;
using ReplyPointer = std::unique_ptr<QNetworkReply>;

// Lets a whole Response be a column of test data, as brokenAnswersAreErrors needs: Qt Test stores
// column values by meta type. The macro has to stand at global scope, hence its place before the
// unnamed namespace.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

// Cycles through a to z, so index 25 is "z" and index 26 is "a" again. Neighbouring bytes differ,
// so a lost or shifted piece shows up in a comparison, and the repetition packs well, which
// gzipBodies relies on. Size 0 gives an empty body.
QByteArray sampleBody(qsizetype size)
{
    QByteArray body;
    for (qsizetype i = 0; i < size; ++i)
        body.append(char('a' + i % 26));
    return body;
}

// Asks isFinished() first because a reply can end while the test waits for another one, and a spy
// made afterwards would miss the signal and run into the time-out. True means only that the reply
// ended, with or without an error, so callers check error() or the status themselves. False means
// 10 seconds passed.
bool finished(QNetworkReply *reply)
{
    if (reply->isFinished())
        return true;
    QSignalSpy spy(reply, &QNetworkReply::finished);
    return spy.wait(10000);
}

// Gives 0 when no status line arrived, since the attribute is then invalid.
int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Sends raw bytes and returns everything the server wrote until it closed the connection.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    // This wait blocks without running the event loop, yet it succeeds: the system completes the
    // connection for a listening socket before the server's code accepts it.
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return QByteArray();
    // Made before the write, and no event loop runs in between, so the close cannot slip past the
    // spy. The wait below is also what lets the server read the request and answer it.
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.write(request);
    // Only a close by the server ends this wait. A request whose connection is kept alive would
    // time out here and yield an empty array, so callers need one that makes the server hang up.
    if (!closed.wait(10000))
        return QByteArray();
    return socket.readAll();
}

// The URL is taken by value so that it lives in the coroutine frame across the suspension; a
// reference could dangle by then. The manager is only pointed to and must outlive the task.
// Awaiting the reply resumes when it has finished, and the pointer then owns and deletes it.
QCoro::Task<QByteArray> fetchBody(QNetworkAccessManager *manager, QUrl url)
{
    ReplyPointer reply(co_await manager->get(QNetworkRequest(url)));
    co_return reply->readAll();
}

// Two requests one after the other, as a client that blocks in a nested event loop makes them.
QCoro::Task<QByteArrayList> fetchBoth(QNetworkAccessManager *manager, QUrl first, QUrl second)
{
    QByteArrayList bodies;
    // The second request is not sent until the first body is complete, because each task is
    // awaited before the next one is created.
    bodies.append(co_await fetchBody(manager, first));
    bodies.append(co_await fetchBody(manager, second));
    co_return bodies;
}

} // namespace

// Qt Test calls init() before and cleanup() after every test slot, and for slots with a _data
// partner once per row, so rows do not share connections either.
class LoopbackHttpServerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;

    // The caller owns the reply and wraps it in a ReplyPointer. Setting a raw header replaces an
    // earlier value of the same name, so a name listed twice sends only its last value.
    QNetworkReply *get(const QUrl &url, const QList<LoopbackHttpServer::Header> &headers = {})
    {
        QNetworkRequest request(url);
        for (const auto &header : headers)
            request.setRawHeader(header.first, header.second);
        return m_manager->get(request);
    }

private Q_SLOTS:
    void init()
    {
        // A fresh manager per test, so no connection of an earlier test is reused.
        m_manager = std::make_unique<QNetworkAccessManager>();
    }

    // Runs after the locals of the test are gone, also when a check failed and returned early, so
    // the ReplyPointers have deleted their replies before the manager would delete its remaining
    // children.
    void cleanup() { m_manager.reset(); }

    void scriptedAnswer()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        QVERIFY(server.port() != 0);
        server.route(QStringLiteral("/a/b.txt"),
            Response { .status = 203,
                .reason = "Fast Anders",
                .headers = { { "Content-Type", "text/plain; charset=utf-8" }, { "X-Eigen", "1 2" } },
                .body = "Grüezi" });

        ReplyPointer reply(get(server.url(QStringLiteral("/a/b.txt"))));
        QVERIFY(finished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(statusOf(reply.get()), 203);
        QCOMPARE(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), QStringLiteral("Fast Anders"));
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        QCOMPARE(reply->rawHeader("X-Eigen"), QByteArray("1 2"));
        // Content-Length counts bytes, not characters: "Grüezi" has 6 letters but takes 7 bytes in
        // UTF-8, because "ü" needs two.
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray::number(QByteArray("Grüezi").size()));
        QCOMPARE(reply->readAll(), QByteArray("Grüezi"));

        // Neither a route nor a fallback takes this path, so the server's own 404 answers, which
        // the manager reports as an error, unlike the 203 above.
        ReplyPointer unknown(get(server.url(QStringLiteral("/a/c.txt"))));
        QVERIFY(finished(unknown.get()));
        QCOMPARE(unknown->error(), QNetworkReply::ContentNotFoundError);
        QCOMPARE(statusOf(unknown.get()), 404);
    }

    void routesByQueryAndHandler()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/api"), Response { .body = "any" });
        server.route(QStringLiteral("/api"), QStringLiteral("action=live&x=%2F"), Response { .body = "live" });
        // The handler keeps a reference to this local, so it may run only while the test body is
        // still waiting on replies. The count shows that a handler is called afresh for each
        // request: the first gets 503, the second gets its own query back.
        int calls = 0;
        server.route(QStringLiteral("/count"), [&calls](const LoopbackHttpServer::Request &request) {
            ++calls;
            return calls == 1 ? Response { .status = 503 } : Response { .body = request.query.toLatin1() };
        });

        // The second row has the same parameters as the first in another order and still falls
        // back to the route of the path alone, because the query is compared as raw text and not
        // parsed. The first row matches only if "%2F" stays escaped all the way.
        const QList<QPair<QString, QByteArray>> cases = {
            { QStringLiteral("/api?action=live&x=%2F"), "live" },
            { QStringLiteral("/api?x=%2F&action=live"), "any" },
            { QStringLiteral("/api"), "any" },
        };
        for (const auto &[target, body] : cases) {
            ReplyPointer reply(get(server.url(target)));
            QVERIFY(finished(reply.get()));
            QCOMPARE(reply->readAll(), body);
        }

        ReplyPointer first(get(server.url(QStringLiteral("/count?n=1"))));
        QVERIFY(finished(first.get()));
        QCOMPARE(statusOf(first.get()), 503);
        ReplyPointer second(get(server.url(QStringLiteral("/count?n=2"))));
        QVERIFY(finished(second.get()));
        QCOMPARE(second->readAll(), QByteArray("n=2"));

        // Scripting a path again replaces its answer; a fallback takes what no route takes.
        server.route(QStringLiteral("/api"), Response { .status = 410 });
        server.setFallback([](const LoopbackHttpServer::Request &request) {
            return Response { .body = "fallback " + request.path.toLatin1() };
        });
        // Both requests are under way before either is waited for, so the second may already be
        // finished when its turn comes.
        ReplyPointer replaced(get(server.url(QStringLiteral("/api"))));
        ReplyPointer other(get(server.url(QStringLiteral("/elsewhere"))));
        QVERIFY(finished(replaced.get()));
        QVERIFY(finished(other.get()));
        QCOMPARE(statusOf(replaced.get()), 410);
        QCOMPARE(other->readAll(), QByteArray("fallback /elsewhere"));
    }

    void gzipBodies()
    {
        const QByteArray text = sampleBody(50000);
        const QByteArray packed = LoopbackHttpServer::gzip(text);
        // Every gzip stream starts with these two bytes.
        QVERIFY(packed.startsWith("\x1f\x8b"));
        // For 50000 bytes this demands fewer than 5000 packed ones.
        QVERIFY(packed.size() < text.size() / 10);

        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/encoded"), Response { .body = text, .gzipEncoded = true });
        server.route(QStringLiteral("/guide.xml.gz"), Response { .body = packed });

        // The manager asks for gzip itself and unpacks an encoded answer.
        ReplyPointer encoded(get(server.url(QStringLiteral("/encoded"))));
        QVERIFY(finished(encoded.get()));
        QCOMPARE(encoded->error(), QNetworkReply::NoError);
        // No test code sets Accept-Encoding, so the header seen here is the manager's own. Setting
        // it by hand would switch off the automatic unpacking that the next comparison depends on.
        QVERIFY(server.requests().first().header("Accept-Encoding").contains("gzip"));
        QCOMPARE(encoded->readAll(), text);

        // A gzip file is only bytes to the transport.
        ReplyPointer file(get(server.url(QStringLiteral("/guide.xml.gz"))));
        QVERIFY(finished(file.get()));
        QCOMPARE(file->readAll(), packed);
    }

    void chunkedTransfer()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QByteArray body = sampleBody(10000);
        // 10000 bytes in pieces of 777 make twelve full chunks (9324 bytes) and a last one of 676,
        // so the uneven end is covered too.
        server.route(QStringLiteral("/chunked"), Response { .body = body, .chunked = true, .pieceSize = 777 });
        // With no body there is no data chunk to send, so this reply can finish only if the end of
        // the chunk sequence is written.
        server.route(QStringLiteral("/empty"), Response { .chunked = true });

        ReplyPointer reply(get(server.url(QStringLiteral("/chunked"))));
        QVERIFY(finished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->rawHeader("Transfer-Encoding"), QByteArray("chunked"));
        QVERIFY(!reply->hasRawHeader("Content-Length"));
        QCOMPARE(reply->readAll(), body);

        // The connection is still in order after the last chunk.
        ReplyPointer empty(get(server.url(QStringLiteral("/empty"))));
        QVERIFY(finished(empty.get()));
        QCOMPARE(empty->error(), QNetworkReply::NoError);
        QCOMPARE(empty->readAll(), QByteArray());
        QCOMPARE(server.connectionCount(), 1);
    }

    void brokenAnswersAreErrors_data()
    {
        QTest::addColumn<Response>("response");
        // A value of -1 stands for no answer at all, so the test then expects no status; 0 means
        // that the headers arrive but no byte of the body does.
        QTest::addColumn<qsizetype>("bytesBeforeClose");
        QTest::addColumn<qsizetype>("requests");
        const QByteArray body = sampleBody(1000);
        QTest::newRow("length announced, cut short")
            << Response { .body = body, .truncateAfter = 100 } << qsizetype(100) << qsizetype(1);
        // A truncateAfter of 0 is not the same as an unset one: the optional holds a value, so the
        // connection closes before the first body byte, whereas unset sends everything.
        QTest::newRow("cut after the headers")
            << Response { .body = body, .truncateAfter = 0 } << qsizetype(0) << qsizetype(1);
        // The manager sends a request once more when its connection closes before any answer.
        QTest::newRow("closed without an answer")
            << Response { .body = body, .closeWithoutAnswer = true } << qsizetype(-1) << qsizetype(2);
    }

    void brokenAnswersAreErrors()
    {
        QFETCH(Response, response);
        QFETCH(qsizetype, bytesBeforeClose);
        QFETCH(qsizetype, requests);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/broken"), response);

        ReplyPointer reply(get(server.url(QStringLiteral("/broken"))));
        QByteArray received;
        // Takes bytes as they come, and the read after the end picks up any rest, so the
        // comparison sees the whole part that arrived before the close.
        connect(reply.get(), &QIODevice::readyRead, this, [&] { received += reply->readAll(); });
        QVERIFY(finished(reply.get()));
        received += reply->readAll();
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        if (bytesBeforeClose >= 0) {
            QCOMPARE(statusOf(reply.get()), 200);
            // The announced length stays that of the full body even when only 100 bytes follow.
            // This mismatch is what lets the client recognise the cut as an error.
            QCOMPARE(reply->rawHeader("Content-Length"), QByteArray("1000"));
            QCOMPARE(received, response.body.left(bytesBeforeClose));
        } else {
            QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        }
        QCOMPARE(server.requestCount(), requests);
    }

    void byteRanges_data()
    {
        // The body behind these rows is "abcdefghij", ten bytes at positions 0 to 9. Both ends of
        // a range are inclusive, so 2-5 is four bytes, "cdef".
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("closed range") << QByteArray("bytes=2-5") << 206 << QByteArray("bytes 2-5/10")
                                      << QByteArray("cdef");
        QTest::newRow("open range") << QByteArray("bytes=7-") << 206 << QByteArray("bytes 7-9/10") << QByteArray("hij");
        QTest::newRow("last byte") << QByteArray("bytes=9-9") << 206 << QByteArray("bytes 9-9/10") << QByteArray("j");
        // An end past the body is pulled back to the last position: 4-100 becomes 4-9, six bytes.
        QTest::newRow("end beyond body") << QByteArray("bytes=4-100") << 206 << QByteArray("bytes 4-9/10")
                                         << QByteArray("efghij");
        // Position 10 is the first one outside a ten-byte body. The 416 answer names only the
        // total length and carries no body.
        QTest::newRow("start beyond body")
            << QByteArray("bytes=10-") << 416 << QByteArray("bytes */10") << QByteArray();
        // A range that makes no sense is treated as if the header were absent: the full body with
        // 200 and no Content-Range.
        QTest::newRow("reversed, ignored")
            << QByteArray("bytes=5-2") << 200 << QByteArray() << QByteArray("abcdefghij");
        QTest::newRow("two ranges, ignored")
            << QByteArray("bytes=0-1,4-5") << 200 << QByteArray() << QByteArray("abcdefghij");
        QTest::newRow("no range") << QByteArray() << 200 << QByteArray() << QByteArray("abcdefghij");
    }

    void byteRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/file"), Response { .body = "abcdefghij" });

        QList<LoopbackHttpServer::Header> headers;
        // The empty row stands for a request without any Range header, not for one with an empty
        // value.
        if (!range.isEmpty())
            headers.emplaceBack("Range", range);
        ReplyPointer reply(get(server.url(QStringLiteral("/file")), headers));
        QVERIFY(finished(reply.get()));
        QCOMPARE(statusOf(reply.get()), status);
        // An absent header reads as an empty array, so the empty expectation in the 200 rows means
        // that no Content-Range was sent.
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        // The length is that of the part sent, for example 4 for 2-5 and 0 for the 416 answer, not
        // that of the whole file.
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray::number(body.size()));
        QCOMPARE(reply->readAll(), body);
    }

    void delays()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/late"), Response { .body = "spät", .headerDelayMs = 300 });
        // Without a pieceSize the body is one piece, so the headers leave at once and all ten
        // bytes follow after 300 ms.
        server.route(QStringLiteral("/stalls"), Response { .body = "0123456789", .pieceDelayMs = 300 });
        // Ten bytes in pieces of 4 go out as 4, 4 and 2, each after 60 ms, which gives the lower
        // bound of 180 ms checked below.
        server.route(QStringLiteral("/trickle"), Response { .body = "0123456789", .pieceSize = 4, .pieceDelayMs = 60 });

        // A time-out shorter than the wait before the headers ends the request.
        QNetworkRequest impatient(server.url(QStringLiteral("/late")));
        // The time-out of 50 ms counts from the last transferred bytes, and the server stays
        // silent for 300 ms, so the manager aborts the request and reports it as cancelled.
        impatient.setTransferTimeout(50);
        ReplyPointer timedOut(m_manager->get(impatient));
        QVERIFY(finished(timedOut.get()));
        QCOMPARE(timedOut->error(), QNetworkReply::OperationCanceledError);

        // A body that stalls after the headers: the headers came, then the time-out.
        QNetworkRequest stalled(server.url(QStringLiteral("/stalls")));
        stalled.setTransferTimeout(50);
        ReplyPointer stalledReply(m_manager->get(stalled));
        // Created before the event loop runs again, so the arrival of the headers cannot be
        // missed.
        QSignalSpy headersArrived(stalledReply.get(), &QNetworkReply::metaDataChanged);
        QVERIFY(finished(stalledReply.get()));
        QCOMPARE(stalledReply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(headersArrived.count() >= 1);
        QCOMPARE(statusOf(stalledReply.get()), 200);

        // A patient client gets the whole answer, and no sooner than the server made it wait.
        QElapsedTimer clock;
        // Started before the request is sent, so the measured time contains the full delay. Only
        // lower bounds are checked, because an upper one would depend on how busy the machine is.
        clock.start();
        ReplyPointer late(get(server.url(QStringLiteral("/late"))));
        QVERIFY(finished(late.get()));
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(late->readAll(), QByteArray("spät"));

        clock.restart();
        ReplyPointer trickle(get(server.url(QStringLiteral("/trickle"))));
        QByteArrayList pieces;
        connect(trickle.get(), &QIODevice::readyRead, this, [&] { pieces.append(trickle->readAll()); });
        QVERIFY(finished(trickle.get()));
        QVERIFY2(clock.elapsed() >= 180, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(pieces.join(), QByteArray("0123456789"));
        // Two rather than three, because pieces that arrive close together can be reported by a
        // single readyRead. One would mean that the body came all at once.
        QVERIFY(pieces.size() >= 2);
    }

    void servesWhileBlockedInWaitFor()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/one"), Response { .body = "eins", .headerDelayMs = 50 });
        server.route(QStringLiteral("/two"), Response { .body = "zwei", .pieceSize = 1, .pieceDelayMs = 5 });

        // waitFor runs a nested event loop until the task is done. The server lives on this same
        // thread, so its delays and piece timers have to work inside that loop, or the call would
        // never return.
        const QByteArrayList bodies = QCoro::waitFor(
            fetchBoth(m_manager.get(), server.url(QStringLiteral("/one")), server.url(QStringLiteral("/two"))));
        QCOMPARE(bodies, QByteArrayList({ "eins", "zwei" }));
        QCOMPARE(server.requestCount(), 2);
    }

    void keepAliveAndParallelConnections()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/quick"), Response { .body = "quick" });
        server.route(QStringLiteral("/slow"), Response { .body = "slow", .headerDelayMs = 200 });

        // A client that asks to close gets its answer on a connection that ends with it; after
        // that, one after the other, the manager keeps using its next connection.
        ReplyPointer closing(get(server.url(QStringLiteral("/quick")), { { "Connection", "close" } }));
        QVERIFY(finished(closing.get()));
        QCOMPARE(closing->rawHeader("Connection"), QByteArray("close"));
        QCOMPARE(closing->readAll(), QByteArray("quick"));
        for (int i = 0; i < 3; ++i) {
            ReplyPointer reply(get(server.url(QStringLiteral("/quick"))));
            QVERIFY(finished(reply.get()));
            QCOMPARE(reply->readAll(), QByteArray("quick"));
        }
        QCOMPARE(server.requestCount(), 4);
        // One connection ended with the closing request and the second carried the three requests
        // of the loop.
        QCOMPARE(server.connectionCount(), 2);

        // At once, the manager opens more connections and all of them are served together: every
        // request has arrived before the first answer leaves.
        std::vector<ReplyPointer> replies;
        for (int i = 0; i < 4; ++i)
            replies.emplace_back(get(server.url(QStringLiteral("/slow"))));
        QVERIFY(finished(replies.front().get()));
        QCOMPARE(server.requestCount(QStringLiteral("/slow")), 4);
        for (const ReplyPointer &reply : replies) {
            QVERIFY(finished(reply.get()));
            QCOMPARE(reply->readAll(), QByteArray("slow"));
        }
        // Two connections were counted before. Of the four simultaneous requests one can take over
        // the idle connection and the other three need new ones, which makes at least five.
        QVERIFY(server.connectionCount() >= 5);
    }

    void recordsRequests()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
        server.route(QStringLiteral("/upload"), Response { .status = 201 });

        // The escapes for a space and for "ä" must show up unchanged in the recorded query further
        // down.
        QNetworkRequest post(server.url(QStringLiteral("/upload?name=a%20b&x=%C3%A4")));
        post.setRawHeader("X-Token", "abc");
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        ReplyPointer posted(m_manager->post(post, QByteArray("{\"a\":1}")));
        QVERIFY(finished(posted.get()));
        // Routes do not look at the method, so HEAD is answered by the same script as POST.
        ReplyPointer head(m_manager->head(QNetworkRequest(server.url(QStringLiteral("/upload")))));
        QVERIFY(finished(head.get()));
        ReplyPointer missing(get(server.url(QStringLiteral("/missing"))));
        QVERIFY(finished(missing.get()));

        QCOMPARE(server.requestCount(), 3);
        // Counting by path ignores method and query: the POST with a query and the HEAD without
        // one both count. The unrouted request is in the total of three as well.
        QCOMPARE(server.requestCount(QStringLiteral("/upload")), 2);
        QCOMPARE(received.count(), 3);
        // Index 2 is the third request for certain, since each reply was finished before the next
        // request was sent.
        QCOMPARE(received.at(2).at(0).toString(), QStringLiteral("/missing"));

        const QList<LoopbackHttpServer::Request> requests = server.requests();
        QCOMPARE(requests[0].method, QStringLiteral("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("/upload"));
        QCOMPARE(requests[0].query, QStringLiteral("name=a%20b&x=%C3%A4"));
        // Looked up in another case than it was sent in, to cover the comparison without case.
        QCOMPARE(requests[0].header("x-token"), QByteArray("abc"));
        QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(requests[0].header("Host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toLatin1());
        QCOMPARE(requests[0].body, QByteArray("{\"a\":1}"));
        QCOMPARE(requests[1].method, QStringLiteral("HEAD"));
        QCOMPARE(requests[1].query, QString());
        QCOMPARE(requests[1].body, QByteArray());
        QCOMPARE(requests[2].path, QStringLiteral("/missing"));
    }

    // The manager does not always notice a chunked body cut short (the close can come with the
    // last bytes and it then reports success), so what the server sends is checked on the wire.
    void chunkedCutShortOnTheWire()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QByteArray body = sampleBody(1000);
        // The cut at 450 falls inside the second chunk: 300 bytes fill the first, and 150 of the
        // second's 300 go out before the close.
        server.route(
            QStringLiteral("/cut"), Response { .body = body, .chunked = true, .pieceSize = 300, .truncateAfter = 450 });

        // The request does not ask for a close; exchange() returns because the truncated answer
        // ends the connection.
        const QByteArray wire = exchange(server.port(), "GET /cut HTTP/1.1\r\nHost: x\r\n\r\n");
        const qsizetype headEnd = wire.indexOf("\r\n\r\n");
        QVERIFY(headEnd > 0);
        const QByteArray head = wire.left(headEnd);
        QVERIFY(head.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(head.contains("\r\nTransfer-Encoding: chunked"));
        QVERIFY(!head.contains("Content-Length"));
        // Chunk sizes are hexadecimal, and 300 is 12c. The second chunk announces 12c but stops
        // after 150 bytes, with neither its line end nor the final zero chunk.
        QCOMPARE(wire.mid(headEnd + 4), "12c\r\n" + body.left(300) + "\r\n" + "12c\r\n" + body.mid(300, 150));
    }

    void malformedRequestGets400()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // A request line without target and version cannot be routed. The server has to close
        // after its 400, otherwise exchange() would time out and return nothing; the request is
        // not recorded either.
        const QByteArray wire = exchange(server.port(), "NONSENSE\r\n\r\n");
        QVERIFY(wire.startsWith("HTTP/1.1 400 "));
        QCOMPARE(server.requestCount(), 0);
    }
};

// Runs the tests under a QCoreApplication, which provides the event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(LoopbackHttpServerTest)
#include "LoopbackHttpServerTest.moc"
