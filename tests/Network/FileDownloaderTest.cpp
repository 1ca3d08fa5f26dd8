/*
 * Runs FileDownloader against a small HTTP server on the loopback interface and checks the file it
 * leaves, the error it throws and that a failed call leaves no file behind. The download is a
 * coroutine; a helper waits for it and hands back either the path or the exception. The tests
 * share the server and a temporary folder that TMPDIR points to, so initTestCase has to redirect
 * the folder before the first download. Routes are set by each test before it sends its request.
 */
#include "Network/Http/FileDownloader.h"

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/TemporaryFile.h"
#include "Network/Http/DownloadError.h"
#include "Network/Http/URLError.h"
#include "Network/Xtream/XtreamError.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NetworkTestSupport.h"
#include "tests/support/TaskWaiting.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkInformation>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using Response = LoopbackHttpServer::Response;

// Lets a Response be stored in a QTest data column; the macro has to stand at global scope.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

using namespace NetworkTestSupport;

namespace {

using Outcome = TaskOutcome<QString>;

// Blocks until the coroutine has ended and returns its result as an Outcome, so a thrown error can
// be examined instead of leaving the test.
Outcome download(const QString &address, FileDownloader::Options options = {}, CancellationToken cancellation = {})
{
    return waitForOutcome(FileDownloader::download(requestFor(address), std::move(cancellation), options));
}

// Returns bare file names without the folder; callers join them with the private folder again.
QStringList downloadsInPrivateFolder()
{
    return QDir(TemporaryFile::privateFolder()).entryList({ QStringLiteral("*.download") }, QDir::Files);
}

} // namespace

class FileDownloaderTest : public QObject
{
    Q_OBJECT

private:
    // A temporary folder of this test alone, so that files of other tests never count.
    QTemporaryDir m_systemTemp;
    LoopbackHttpServer m_server;

    QString address(const QString &path) const { return m_server.address(path); }

    // Every failure leaves the private folder as it was: no file of the call behind.
    void verifyNothingLeft()
    {
        const QStringList left = downloadsInPrivateFolder();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

private Q_SLOTS:
    // TMPDIR must be set before anything asks for the private folder. The comparison with
    // QDir::tempPath proves that Qt follows the variable; otherwise cleanup would delete
    // *.download files in the system's own folder.
    void initTestCase()
    {
        QVERIFY(m_systemTemp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_systemTemp.path()));
        QCOMPARE(QDir::tempPath(), m_systemTemp.path());
        QVERIFY(m_server.listen());
    }

    // Runs after each data row, also after a failed one, so a file left by one row cannot make
    // verifyNothingLeft fail in the next.
    void cleanup()
    {
        for (const QString &name : downloadsInPrivateFolder())
            QFile::remove(QDir(TemporaryFile::privateFolder()).filePath(name));
    }

    void successes_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QByteArray>("content");
        const QByteArray text = noise(100000);
        QTest::newRow("200") << Response { .body = "#EXTM3U\n" } << QByteArray("#EXTM3U\n");
        QTest::newRow("200 empty") << Response {} << QByteArray();
        QTest::newRow("204") << Response { .status = 204 } << QByteArray();
        QTest::newRow("299") << Response { .status = 299, .body = "x" } << QByteArray("x");
        // 100000 bytes in pieces of 3000 arrive as 33 full pieces and one of 1000, which must be
        // joined without gaps.
        QTest::newRow("chunked") << Response { .body = text, .chunked = true, .pieceSize = 3000 } << text;
        // Here gzip is the encoding of the transfer, so the file must hold the unpacked text.
        QTest::newRow("gzip encoded") << Response { .body = text, .gzipEncoded = true } << text;
        // A guide file that is gzip itself stays as it is; unpacking it is the parser's business.
        QTest::newRow("gzip file") << Response { .body = LoopbackHttpServer::gzip(text) }
                                   << LoopbackHttpServer::gzip(text);
    }

    void successes()
    {
        QFETCH(Response, answer);
        QFETCH(QByteArray, content);
        m_server.route(QStringLiteral("/get.php"), answer);

        // The route was set without the query, so the server finds it by the path alone.
        const Outcome outcome = download(address(QStringLiteral("/get.php?username=u&password=p&type=m3u_plus")));
        QVERIFY(!outcome.error);
        const QFileInfo info(*outcome.value);
        QCOMPARE(info.absolutePath(), QFileInfo(TemporaryFile::privateFolder()).absoluteFilePath());
        // The name holds a UUID in capitals between a fixed prefix and ".download", the ending by
        // which downloadsInPrivateFolder finds the files.
        QVERIFY2(QRegularExpression(QStringLiteral("^zuvo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
                                                   "\\.download$"))
                     .match(info.fileName())
                     .hasMatch(),
            qPrintable(info.fileName()));
        // The mask leaves the read bits of group and others, and both must be off: a playlist can
        // contain login data.
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QFile file(*outcome.value);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        // After a success the file belongs to the caller, who has to delete it.
        QVERIFY(QFile::remove(*outcome.value));
    }

    // The rows rely on the limits set in failures(): 0.3 s without data, 1 s in total and 10000
    // bytes. The payload is the HTTP status or the URLError code, depending on the error case.
    void failures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<int>("errorCase");
        QTest::addColumn<int>("payload");
        // As the portal's guide shows it.
        QTest::addColumn<QString>("message");
        const auto status = int(DownloadError::Case::httpStatus);
        const auto network = int(DownloadError::Case::network);
        const QString wrongCredentials = QStringLiteral("Benutzername oder Passwort sind falsch.");
        const QString unreachable = QStringLiteral("Der Server ist nicht erreichbar.");
        const QString path = QStringLiteral("/get.php");

        QTest::newRow("401") << path << Response { .status = 401, .body = "nein" } << status << 401 << wrongCredentials;
        QTest::newRow("403") << path << Response { .status = 403 } << status << 403 << wrongCredentials;
        QTest::newRow("404") << path << Response { .status = 404, .body = "fehlt" } << status << 404
                             << QStringLiteral("Der Server hat mit Fehler 404 geantwortet.");
        QTest::newRow("500") << path << Response { .status = 500 } << status << 500
                             << QStringLiteral("Der Server hat mit Fehler 500 geantwortet.");
        // The redirect to a local file is not followed; the 302 itself becomes the error, just as
        // when no location is given.
        QTest::newRow("302 to a file") << path
                                       << Response { .status = 302,
                                              .headers = { { "Location", "file:///etc/hostname" } } }
                                       << status << 302 << QStringLiteral("Der Server hat mit Fehler 302 geantwortet.");
        QTest::newRow("302 without a location") << path << Response { .status = 302 } << status << 302
                                                << QStringLiteral("Der Server hat mit Fehler 302 geantwortet.");
        // Without an HTTP response there is no status, so 0 is reported. The target does not start
        // with a slash, so the server and its empty answer play no part in this row or the next.
        QTest::newRow("not HTTP: data") << QStringLiteral("data:text/plain,#EXTM3U") << Response {} << status << 0
                                        << QStringLiteral("Der Server hat mit Fehler 0 geantwortet.");
        QTest::newRow("not HTTP: file") << QStringLiteral("file:///etc/hostname") << Response {} << status << 0
                                        << QStringLiteral("Der Server hat mit Fehler 0 geantwortet.");
        QTest::newRow("no connection: closed port")
            << QStringLiteral("http://127.0.0.1:%1/get.php").arg(closedPort()) << Response {} << network
            << int(URLError::cannotConnectToHost) << unreachable;
        // The same lookup failure is reported differently depending on whether the machine is
        // online, so the expected code and message are chosen when the table is built.
        if (hostNotFoundCode() == URLError::cannotFindHost) {
            QTest::newRow("host not found") << QStringLiteral("http://ondivo-test.invalid/get.php") << Response {}
                                            << network << int(URLError::cannotFindHost)
                                            << QStringLiteral("Der Server wurde nicht gefunden. Prüfe die Adresse.");
        } else {
            QTest::newRow("host not found, offline")
                << QStringLiteral("http://ondivo-test.invalid/get.php") << Response {} << network
                << int(URLError::notConnectedToInternet) << QStringLiteral("Keine Internetverbindung.");
        }
        // The header comes after 5 s, far beyond the 0.3 s allowed without data.
        QTest::newRow("no data within the request time-out")
            << path << Response { .body = "#EXTM3U", .headerDelayMs = 5000 } << network << int(URLError::timedOut)
            << QStringLiteral("Der Server antwortet nicht (Zeitüberschreitung).");
        // The first 1000 bytes arrive and then nothing for 5 s. The request time-out must
        // therefore also apply between pieces, and the partial file must go.
        QTest::newRow("body stalls") << path
                                     << Response { .body = noise(5000), .pieceSize = 1000, .pieceDelayMs = 5000 }
                                     << network << int(URLError::timedOut)
                                     << QStringLiteral("Der Server antwortet nicht (Zeitüberschreitung).");
        // 40 pieces 50 ms apart take about 2 s. No gap comes near 0.3 s, so just the total limit
        // of 1 s can end this download.
        QTest::newRow("steady but longer than the resource time-out")
            << path << Response { .body = noise(4000), .pieceSize = 100, .pieceDelayMs = 50 } << network
            << int(URLError::timedOut) << QStringLiteral("Der Server antwortet nicht (Zeitüberschreitung).");
        // The connection closes after 3000 of 8000 bytes. The body is below the size limit, so the
        // loss is what gets reported, and a short file must not pass as a success.
        QTest::newRow("truncated") << path << Response { .body = noise(8000), .truncateAfter = 3000 } << network
                                   << int(URLError::networkConnectionLost) << unreachable;
        QTest::newRow("truncated gzip") << path
                                        << Response { .body = noise(8000), .gzipEncoded = true, .truncateAfter = 3000 }
                                        << network << int(URLError::networkConnectionLost) << unreachable;
        QTest::newRow("larger than the limit, announced") << path << Response { .body = noise(20000) } << network
                                                          << int(URLError::dataLengthExceedsMaximum) << unreachable;
        // A chunked body has no length in its header, so the limit has to be checked while the
        // bytes arrive.
        QTest::newRow("larger than the limit, chunked")
            << path << Response { .body = noise(20000), .chunked = true, .pieceSize = 1000 } << network
            << int(URLError::dataLengthExceedsMaximum) << unreachable;
        // 200000 equal bytes pack into far less than 10000, so this row fails only if the limit
        // counts unpacked bytes.
        QTest::newRow("larger than the limit once unpacked")
            << path << Response { .body = QByteArray(200000, 'a'), .gzipEncoded = true } << network
            << int(URLError::dataLengthExceedsMaximum) << unreachable;
    }

    void failures()
    {
        QFETCH(QString, target);
        QFETCH(Response, answer);
        QFETCH(int, errorCase);
        QFETCH(int, payload);
        QFETCH(QString, message);
        m_server.route(QStringLiteral("/get.php"), answer);

        // Kept small so that the time-out rows end quickly; the other rows have to fit within them
        // too.
        FileDownloader::Options options;
        options.requestTimeout = 0.3;
        options.resourceTimeout = 1.0;
        options.maxBytes = 10000;
        // A path is sent to the test server, while a full address such as data: or file: is used
        // as it stands.
        const QString address = target.startsWith(u'/') ? m_server.address(target) : target;
        const Outcome outcome = download(address, options);

        const std::optional<DownloadError> error = outcome.errorAs<DownloadError>();
        QVERIFY(error.has_value());
        QCOMPARE(int(error->errorCase()), errorCase);
        // The payload is read according to the error case, since a status and a URLError code
        // belong to different cases.
        if (error->errorCase() == DownloadError::Case::httpStatus)
            QCOMPARE(error->statusCode(), payload);
        if (error->errorCase() == DownloadError::Case::network)
            QCOMPARE(error->urlErrorCode(), payload);
        // Translates the error the way the portal code does, which ties each download failure to
        // the text the user sees.
        QCOMPARE(XtreamError::fromDownload(*error).userMessage(), message);
        verifyNothingLeft();
    }

    void cancellation()
    {
        // 100 pieces 20 ms apart take about 2 s, which leaves time to cancel in the middle of the
        // body.
        m_server.route(
            QStringLiteral("/slow"), Response { .body = noise(100000), .pieceSize = 1000, .pieceDelayMs = 20 });
        CancellationSource source;
        // Cancelled once part of the body is on disk.
        QTimer poll;
        // Polls the folder while waitForOutcome runs the event loop, and cancels as soon as the
        // file is no longer empty.
        QObject::connect(&poll, &QTimer::timeout, [&source] {
            const QStringList files = downloadsInPrivateFolder();
            if (!files.isEmpty() && QFileInfo(QDir(TemporaryFile::privateFolder()).filePath(files.first())).size() > 0)
                source.cancel();
        });
        poll.start(5);
        const Outcome outcome = download(address(QStringLiteral("/slow")), {}, source.token());
        poll.stop();
        // Proves that the poll really saw a partial file; without this, a download that ended too
        // early could hide that nothing was tested.
        QVERIFY(source.isCancelled());
        QVERIFY(outcome.error);
        // Cancelling has its own exception type and must not arrive as a DownloadError.
        QVERIFY_THROWS_EXCEPTION(CancelledError, std::rethrow_exception(outcome.error));
        verifyNothingLeft();

        // A token cancelled beforehand sends nothing.
        const qsizetype requests = m_server.requestCount();
        // The source is still cancelled from above, so its token is cancelled before the call; the
        // unchanged request count shows that the server was never contacted.
        const Outcome early = download(address(QStringLiteral("/slow")), {}, source.token());
        QVERIFY_THROWS_EXCEPTION(CancelledError, std::rethrow_exception(early.error));
        QCOMPARE(m_server.requestCount(), requests);
        verifyNothingLeft();
    }

    void concurrentDownloadsGetTheirOwnFiles()
    {
        m_server.route(QStringLiteral("/same"), Response { .body = "#EXTM3U\n", .headerDelayMs = 50 });
        const FileDownloader::Function function = FileDownloader::function();
        // QCoro tasks start when they are called, so both downloads are under way before the first
        // wait. The header delay of 50 ms keeps them overlapping, which would expose a shared file
        // name.
        QCoro::Task<QString> first = function(requestFor(address(QStringLiteral("/same"))), {});
        QCoro::Task<QString> second = function(requestFor(address(QStringLiteral("/same"))), {});
        const Outcome a = waitForOutcome(std::move(first));
        const Outcome b = waitForOutcome(std::move(second));
        QVERIFY(!a.error && !b.error);
        QVERIFY(*a.value != *b.value);
        QVERIFY(QFile::exists(*a.value) && QFile::exists(*b.value));
        QFile::remove(*a.value);
        QFile::remove(*b.value);
    }

    void bodyIsStreamedToTheFile()
    {
        // 48 MiB in 1 MiB pieces: far more than any buffer of the transport. The file must grow
        // while the body is still arriving, and hold every byte in the end.
        const QByteArray body = noise(48 * 1024 * 1024);
        // 48 pieces 5 ms apart spread the body over roughly a quarter of a second, enough for a
        // poll every 2 ms to catch the file growing.
        m_server.route(QStringLiteral("/big"), Response { .body = body, .pieceSize = 1024 * 1024, .pieceDelayMs = 5 });
        qint64 partial = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&partial, total = body.size()] {
            for (const QString &name : downloadsInPrivateFolder()) {
                const qint64 size = QFileInfo(QDir(TemporaryFile::privateFolder()).filePath(name)).size();
                // An empty or complete file proves nothing about streaming, so just sizes in
                // between count. The largest one is kept.
                if (size > 0 && size < total)
                    partial = std::max(partial, size);
            }
        });
        poll.start(2);
        const Outcome outcome = download(address(QStringLiteral("/big")));
        poll.stop();
        QVERIFY(!outcome.error);
        QVERIFY2(partial > 0, "the file never held part of the body while it arrived");
        QFile file(*outcome.value);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), body.size());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Hashes the file through the device in blocks instead of loading all 48 MiB into memory a
        // second time.
        QVERIFY(hash.addData(&file));
        QCOMPARE(hash.result(), QCryptographicHash::hash(body, QCryptographicHash::Sha256));
        QFile::remove(*outcome.value);
    }

    void unusableTemporaryFolderFailsAsItself()
    {
        // The private folder's place taken by a plain file: the file system's failure comes
        // through unchanged, and no request is sent.
        QTemporaryDir other;
        QVERIFY(other.isValid());
        qputenv("TMPDIR", QFile::encodeName(other.path()));
        // Asked for after TMPDIR has changed, so this is the private folder inside the new
        // temporary folder. It may already exist, hence the removal before a file takes its name.
        const QString place = QFileInfo(TemporaryFile::privateFolder()).absoluteFilePath();
        QVERIFY(QDir(place).removeRecursively());
        QFile blocker(place);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        m_server.route(QStringLiteral("/x"), Response { .body = "a" });
        const qsizetype requests = m_server.requestCount();
        const Outcome outcome = download(address(QStringLiteral("/x")));
        // Set back before the checks, because a failing QVERIFY leaves the method at once and
        // cleanup would then look in the wrong folder.
        qputenv("TMPDIR", QFile::encodeName(m_systemTemp.path()));
        QVERIFY(outcome.error);
        // The exception keeps its own type instead of being wrapped in a DownloadError, and the
        // unchanged request count shows that the file is created before the request is sent.
        QVERIFY_THROWS_EXCEPTION(TemporaryFileError, std::rethrow_exception(outcome.error));
        QCOMPARE(m_server.requestCount(), requests);
    }
};

QTEST_GUILESS_MAIN(FileDownloaderTest)
#include "FileDownloaderTest.moc"
