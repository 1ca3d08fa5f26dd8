/*
 * Runs XtreamEPGProvider against a loopback HTTP server and checks which programme titles come
 * out, and whether a failure shows in the call or later in the stream. A typical test routes a
 * response with serveGuide(), then fetch() blocks on fetchTitles(), which drains the stream into a
 * Fetched. The server exists only between init() and cleanup(), so provider() without an argument
 * may be used only there. Since cleanup() also looks for leftover temporary files, every test
 * checks file removal as well.
 */
#include "Network/Xtream/XtreamEPGProvider.h"

#include "Core/Runtime/TemporaryFile.h"
#include "Network/Guide/XMLTVParser.h"
#include "Network/Http/GzipError.h"
#include "Network/Xtream/XtreamError.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestUrl.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <exception>

using Response = LoopbackHttpServer::Response;

// Lets the error travel as a test data column in failedDownloads().
Q_DECLARE_METATYPE(XtreamError)

namespace {

// 2024-03-01 11:00 to 13:00 UTC.
const DateInterval kWindow { Instant(1709290800), 2 * 3600 };

// At most one of the two errors is set, because fetchTitles() returns as soon as the call fails.
// Titles stay usable next to a stream error.
struct Fetched
{
    QStringList titles;
    // Of the call itself.
    std::exception_ptr callError;
    // Of the stream, after the titles read before it.
    std::exception_ptr streamError;
};

// The parameters are taken by value so that the coroutine frame owns them across each suspension,
// whatever the caller does with its own copies.
QCoro::Task<Fetched> fetchTitles(XtreamEPGProvider provider, QSet<QString> channelIDs, DateInterval interval)
{
    Fetched fetched;
    // Optional because the stream is obtained inside the first try block but read after it.
    std::optional<Stream<EPGProgramme>> stream;
    try {
        stream = co_await provider.fetchProgrammes(std::move(channelIDs), interval);
    } catch (...) {
        fetched.callError = std::current_exception();
        // Leaving here keeps the loop below from touching an empty optional.
        co_return fetched;
    }
    try {
        // An empty optional is the regular end of the stream. A throw from next() leaves the
        // titles appended so far in place.
        while (std::optional<EPGProgramme> programme = co_await stream->next())
            fetched.titles.append(programme->title);
    } catch (...) {
        fetched.streamError = std::current_exception();
    }
    co_return fetched;
}

QByteArray guide()
{
    return TestSupport::readFile(TestSupport::dataPath(QStringLiteral("xtream/guide.xml")));
}

} // namespace

class XtreamEPGProviderTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temporary;
    LoopbackHttpServer *m_server = nullptr;

    XtreamEPGProvider provider(const QString &server) const
    {
        // The password holds "&" and "+", which have a meaning of their own in a query, so a
        // request that fails to escape them would not carry p%26ss%2B.
        return XtreamEPGProvider(XtreamCredentials { url(server), QStringLiteral("anna"), QStringLiteral("p&ss+") },
            FileDownloader::function());
    }

    XtreamEPGProvider provider() const { return provider(m_server->address()); }

    // Spins an event loop until the task is done, which lets the test bodies stay synchronous.
    Fetched fetch(XtreamEPGProvider portal, QSet<QString> channelIDs = { QStringLiteral("ard.de") })
    {
        return QCoro::waitFor(fetchTitles(portal, std::move(channelIDs), kWindow));
    }

    // Hidden and system entries are asked for too, since a plain file listing would pass over
    // names that start with a dot.
    QStringList leftoverFiles() const
    {
        return QDir(TemporaryFile::privateFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // The query is the escaped form of the credentials in provider(); change both together. A test
    // may call this again to serve another body at the same path.
    void serveGuide(const Response &response)
    {
        m_server->route(QStringLiteral("/xmltv.php"), QStringLiteral("username=anna&password=p%26ss%2B"), response);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A temporary folder of this test alone, so that no other test's files are counted.
        QVERIFY(m_temporary.isValid());
        qputenv("TMPDIR", m_temporary.path().toLocal8Bit());
    }

    // Runs before each test and each data row, so routes and recorded requests do not carry over.
    void init()
    {
        m_server = new LoopbackHttpServer(this);
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
        // Comes last because a failing QCOMPARE returns at once, which would otherwise leave the
        // server behind for the next test.
        QCOMPARE(leftoverFiles(), QStringList());
    }

    // Needs no traffic: it only inspects the built request. The path "/sub/dir" and the query
    // "token=1" are gone from the result, while host and port 8080 stay.
    void requestForm()
    {
        const HTTPRequest request
            = provider(QStringLiteral("http://portal.example:8080/sub/dir?token=1")).makeRequest();
        QCOMPARE(request.url.text(),
            QStringLiteral("http://portal.example:8080/xmltv.php?username=anna&password=p%26ss%2B"));
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(request.headers.isEmpty());
        QCOMPARE(request.timeout, std::optional<double>(60));
    }

    void programmesOfTheAskedChannelsInTheWindow_data()
    {
        QTest::addColumn<QStringList>("channelIDs");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("one channel") << QStringList { "ard.de" } << QStringList { "Im Fenster" };
        QTest::newRow("two channels") << QStringList { "ard.de", "zdf.de" }
                                      << QStringList { "Im Fenster", "Anderer Sender" };
        // A channel the guide does not know gives an empty list, not an error.
        QTest::newRow("unknown channel") << QStringList { "orf.at" } << QStringList();
    }

    void programmesOfTheAskedChannelsInTheWindow()
    {
        QFETCH(QStringList, channelIDs);
        QFETCH(QStringList, titles);
        serveGuide(Response { 200, {}, { { "Content-Type", "application/xml" } }, guide() });
        // The set has no order of its own, so the expected order of the titles has to come from
        // the guide.
        const Fetched fetched = fetch(provider(), QSet<QString>(channelIDs.begin(), channelIDs.end()));
        QVERIFY(!fetched.callError);
        QVERIFY(!fetched.streamError);
        QCOMPARE(fetched.titles, titles);
    }

    void gzipGuideReadsLikeThePlainOne()
    {
        // No content type or encoding is named for the packed body, and the titles must still
        // equal those of the "two channels" row above.
        serveGuide(Response { 200, {}, {}, LoopbackHttpServer::gzip(guide()) });
        const Fetched fetched = fetch(provider(), { QStringLiteral("ard.de"), QStringLiteral("zdf.de") });
        QVERIFY(!fetched.callError);
        QCOMPARE(fetched.titles, (QStringList { "Im Fenster", "Anderer Sender" }));
    }

    // A base address with a path still asks for the guide at the host's root.
    void serverAddressWithAPath()
    {
        serveGuide(Response { 200, {}, {}, guide() });
        const Fetched fetched = fetch(provider(m_server->address(QStringLiteral("/some/path"))));
        QCOMPARE(fetched.titles, QStringList { "Im Fenster" });
        // Had nothing been served, the title check above would have returned already, so first()
        // is not reached on an empty list.
        QCOMPARE(m_server->requests().first().path, QStringLiteral("/xmltv.php"));
    }

    // 401 and 403 fall together as wrong credentials, while 404 keeps its number, which then
    // appears in the message.
    void failedDownloads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<XtreamError>("expected");
        QTest::newRow("401") << 401 << XtreamError::invalidCredentials();
        QTest::newRow("403") << 403 << XtreamError::invalidCredentials();
        QTest::newRow("404") << 404 << XtreamError::httpStatus(404);
    }

    // The call fails before any stream exists and leaves no file behind (checked in cleanup()).
    void failedDownloads()
    {
        QFETCH(int, status);
        QFETCH(XtreamError, expected);
        serveGuide(Response { status, {}, {}, QByteArray("<html>Nein</html>") });
        const Fetched fetched = fetch(provider());
        QCOMPARE(errorAs<XtreamError>(fetched.callError), std::optional<XtreamError>(expected));
        QCOMPARE(expected.userMessage(),
            status == 404 ? QStringLiteral("Der Server hat mit Fehler 404 geantwortet.")
                          : QStringLiteral("Benutzername oder Passwort sind falsch."));
    }

    // The guide is inflated while it is read, so a broken gzip shows itself in the stream, after
    // whatever it held before the break, as the inflater's own error.
    void truncatedGzipFailsTheStream()
    {
        const QByteArray packed = LoopbackHttpServer::gzip(guide());
        // Half of the packed bytes keep the gzip header but lose the trailer. The status is still
        // 200, so the call itself succeeds.
        serveGuide(Response { 200, {}, {}, packed.left(packed.size() / 2) });
        const Fetched fetched = fetch(provider());
        QVERIFY(!fetched.callError);
        QVERIFY_THROWS_EXCEPTION(GzipError, std::rethrow_exception(fetched.streamError));
        const Fetched whole = [&] {
            serveGuide(Response { 200, {}, {}, guide() });
            return fetch(provider());
        }();
        // How many titles come out before the break depends on how the data was packed, so only a
        // matching prefix is required. With none read, two empty lists are compared.
        QCOMPARE(whole.titles.mid(0, fetched.titles.size()), fetched.titles);
    }

    void brokenXmlEndsTheStreamAfterWhatWasRead()
    {
        QByteArray broken = guide();
        // Cuts right before the programme that starts at 11:30:00, then adds a start tag that
        // never ends. The fixture must keep a programme with exactly these digits, and "Im
        // Fenster" must stay ahead of it.
        broken.truncate(broken.indexOf("<programme start=\"20240301113000"));
        broken += "<programme start=";
        serveGuide(Response { 200, {}, {}, broken });
        const Fetched fetched = fetch(provider());
        QVERIFY(!fetched.callError);
        QCOMPARE(fetched.titles, QStringList { "Im Fenster" });
        QVERIFY_THROWS_EXCEPTION(XMLTVError, std::rethrow_exception(fetched.streamError));
    }

    // Dropping the stream before its end removes the file as well.
    void droppedStreamRemovesItsFile()
    {
        serveGuide(Response { 200, {}, {}, guide() });
        XtreamEPGProvider portal = provider();
        // Takes the stream itself instead of using fetch(), which would read it to its end and so
        // miss the case under test.
        std::optional<Stream<EPGProgramme>> stream = awaitTask(portal.fetchProgrammes({ "ard.de" }, kWindow));
        QVERIFY(stream);
        // Read ahead on the worker pool or not, the file goes with the stream (checked in cleanup()).
        stream.reset();
    }
};

// A core application supplies the event loop without needing a display. The moc file is included
// below because the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(XtreamEPGProviderTest)
#include "XtreamEPGProviderTest.moc"
