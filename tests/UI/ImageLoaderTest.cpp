/*
 * Runs the image loader against an HTTP server on the loopback address and a throwaway cache
 * folder, and calls its decoder and the body cache directly in a few places. A test routes a
 * canned response under a path, asks for the address with a pixel limit, and checks the image, the
 * number of requests and the files on disk. The request count is what tells an answer from a cache
 * from a second download. Fixture pictures are encoded at run time. Server, folder and loader are
 * rebuilt around each test function and each data row, so counts start at zero.
 */
#include "UI/Shared/ImageLoader.h"

#include "UI/Shared/ImageResponseCache.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NetworkTestSupport.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <zlib.h>

using Response = LoopbackHttpServer::Response;
using NetworkTestSupport::noise;

// Lets a Response be held in a QVariant, which the test table with a Response column needs.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

// For JPEG the transformation is written as an orientation tag while the pixels stay as given, so
// a reader has to apply the turn itself.
QByteArray encoded(const QImage &image, const char *format, QImageIOHandler::Transformations transformation = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    // qFatal ends the whole run, since checks on a fixture that was never encoded would mean
    // nothing.
    if (!writer.write(image))
        qFatal("test image not written: %s", qPrintable(writer.errorString()));
    return bytes;
}

// A picture whose left half is red and right half blue, so that a turn shows.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Blue goes down first and red is painted over columns 0 to width / 2 - 1. The division rounds
    // down, so a picture one pixel wide is all blue.
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

QByteArray png(int width, int height)
{
    return encoded(picture(width, height), "png");
}

// A valid PNG whose header claims a picture of width × height pixels.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // A PNG starts with 8 signature bytes, then the header chunk: length at 8, type at 12, width
    // at 16, height at 20, checksum at 29.
    QByteArray bytes = png(1, 1);
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12. Without a
    // new one the picture would be refused as damaged, and the claimed size would go untested.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + 12), 17));
    qToBigEndian(crc, bytes.data() + 29);
    return bytes;
}

// The body is labelled as PNG whatever it holds, so the JPEG, HTML and noise bodies carry the same
// label and the header cannot give them away.
Response ok(const QByteArray &body)
{
    Response response;
    response.body = body;
    response.headers = { { "Content-Type", "image/png" } };
    return response;
}

// Returns once the task has finished, so two calls in a row never overlap. Tests of overlapping or
// abandoned calls use image() directly.
QImage load(ImageLoader &loader, const QString &address, int maxPixel)
{
    return awaitTask(loader.image(url(address), maxPixel));
}

// Hidden files count too, so a leftover under a dot name would not go unnoticed. A folder that
// does not exist gives an empty list.
QStringList cacheFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class ImageLoaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // Only the path is made here; the folder itself is not created by the fixture.
        m_cacheFolder = m_folder->filePath(QStringLiteral("Images"));
        m_loader = std::make_unique<ImageLoader>(m_cacheFolder);
    }

    // The loader goes first, while the server and the folder it works with still exist. The
    // temporary folder goes last and takes the cache files with it.
    void cleanup()
    {
        m_loader.reset();
        m_server.reset();
        m_folder.reset();
    }

    void callersOfOneKeyShareOneDownload()
    {
        Response slow = ok(png(64, 32));
        // The delay keeps the first download open while the second call is made.
        slow.headerDelayMs = 50;
        m_server->route(QStringLiteral("/logo.png"), slow);
        const QString address = m_server->address(QStringLiteral("/logo.png"));

        // Both calls are made before either result is awaited. With load() the second would come
        // after the first had finished, and a cache could answer it.
        StartedTask<QImage> first(m_loader->image(url(address), 100));
        StartedTask<QImage> second(m_loader->image(url(address), 100));
        QCOMPARE(m_loader->inflightCount(), 1);
        const QImage a = first.result();
        const QImage b = second.result();

        QCOMPARE(m_server->requestCount(QStringLiteral("/logo.png")), 1);
        QCOMPARE(a.size(), QSize(64, 32));
        QCOMPARE(a, b);
        // The shared entry must be gone once the download is over, or later calls would join a
        // finished one.
        QCOMPARE(m_loader->inflightCount(), 0);
    }

    void aCachedImageIsServedWithoutTheNetwork()
    {
        m_server->route(QStringLiteral("/logo.png"), ok(png(64, 32)));
        const QString address = m_server->address(QStringLiteral("/logo.png"));
        QVERIFY(m_loader->cachedImage(url(address), 100).isNull());

        const QImage loaded = load(*m_loader, address, 100);
        QVERIFY(!loaded.isNull());
        QCOMPARE(m_loader->cachedImage(url(address), 100), loaded);
        // The pixel limit is part of the key: the picture held for limit 100 does not answer for
        // 50.
        QVERIFY(m_loader->cachedImage(url(address), 50).isNull());

        QCOMPARE(load(*m_loader, address, 100), loaded);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void eachSizeIsItsOwnEntryAndTheStoredBodyAnswersTheSecond()
    {
        m_server->route(QStringLiteral("/poster.png"), ok(png(800, 400)));
        const QString address = m_server->address(QStringLiteral("/poster.png"));

        // The limit applies to the longer side: 800 becomes 200, a factor of 4, so 400 becomes
        // 100.
        QCOMPARE(load(*m_loader, address, 200).size(), QSize(200, 100));
        QCOMPARE(load(*m_loader, address, 400).size(), QSize(400, 200));
        // The larger size cannot come from the 200 pixel image, so it is decoded anew from the
        // stored body, still with one request.
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_loader->cachedImage(url(address), 200).size(), QSize(200, 100));
        QCOMPARE(m_loader->cachedImage(url(address), 400).size(), QSize(400, 200));
    }

    void decodesToTheRequestedSizeAndUpright_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("maxPixel");
        QTest::addColumn<QSize>("expected");

        QTest::newRow("landscape scaled down") << png(800, 400) << 200 << QSize(200, 100);
        // Here the height is the longer side: 900 becomes 300, so 300 becomes 100.
        QTest::newRow("portrait scaled down") << png(300, 900) << 300 << QSize(100, 300);
        // Both sides are under the limit of 200, and a picture is not scaled up.
        QTest::newRow("smaller picture keeps its size") << png(50, 30) << 200 << QSize(50, 30);
        // The stored pixels are 400 × 200. Limited to 100 they give 100 × 50, and the quarter turn
        // makes that 50 × 100.
        QTest::newRow("orientation tag applied")
            << encoded(picture(400, 200), "jpeg", QImageIOHandler::TransformationRotate90) << 100 << QSize(50, 100);
    }

    void decodesToTheRequestedSizeAndUpright()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, maxPixel);
        QFETCH(QSize, expected);

        // The path has no extension and the JPEG row is labelled as PNG, so only the bytes can
        // tell the format.
        m_server->route(QStringLiteral("/picture"), ok(body));
        const QImage image = load(*m_loader, m_server->address(QStringLiteral("/picture")), maxPixel);
        QCOMPARE(image.size(), expected);
    }

    void aTurnedPictureShowsItsLeftHalfOnTop()
    {
        const QByteArray body = encoded(picture(400, 200), "jpeg", QImageIOHandler::TransformationRotate90);
        const QImage image = ImageLoader::decode(body, 100);
        QCOMPARE(image.size(), QSize(50, 100));
        // Turned clockwise: the red left half is now the top half.
        QVERIFY(qRed(image.pixel(25, 10)) > 200 && qBlue(image.pixel(25, 10)) < 60);
        // In an image 100 pixels high, y = 10 lies in the top half and y = 90 in the bottom half.
        // The bounds 200 and 60 leave room for the colour shifts of JPEG.
        QVERIFY(qBlue(image.pixel(25, 90)) > 200 && qRed(image.pixel(25, 90)) < 60);
    }

    void failuresGiveNoImageAndAreTriedAgain_data()
    {
        QTest::addColumn<Response>("failure");

        Response notFound;
        notFound.status = 404;
        // The body alone would decode, so only the status can be the reason for giving no image.
        notFound.body = png(10, 10);
        QTest::newRow("404 with a picture as body") << notFound;
        Response serverError;
        serverError.status = 500;
        QTest::newRow("500") << serverError;
        QTest::newRow("HTML page with 200") << ok("<html><body>Not here</body></html>");
        QTest::newRow("noise with 200") << ok(noise(4096));
        Response cutOff = ok(png(200, 200));
        cutOff.truncateAfter = 100;
        QTest::newRow("body cut off") << cutOff;
    }

    void failuresGiveNoImageAndAreTriedAgain()
    {
        QFETCH(Response, failure);

        m_server->route(QStringLiteral("/logo.png"), failure);
        const QString address = m_server->address(QStringLiteral("/logo.png"));
        QVERIFY(load(*m_loader, address, 100).isNull());
        QVERIFY(m_loader->cachedImage(url(address), 100).isNull());

        // The same address now answers with a picture, so a failure remembered in either cache
        // would show as a null image here.
        m_server->route(QStringLiteral("/logo.png"), ok(png(20, 20)));
        QCOMPARE(load(*m_loader, address, 100).size(), QSize(20, 20));
        // One request for each load: the failure was neither stored nor repeated within the first
        // load.
        QCOMPARE(m_server->requestCount(QStringLiteral("/logo.png")), 2);
    }

    // A chunked answer carries no length up front, so a check of the announced length alone would
    // pass the first row and miss the second.
    void oversizeBodiesAreRefused_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("announced length") << false;
        QTest::newRow("chunked without length") << true;
    }

    void oversizeBodiesAreRefused()
    {
        QFETCH(bool, chunked);

        // A real picture that a decoder would take, followed by more than the limit allows.
        Response huge = ok(png(20, 20) + noise(ImageLoader::kMaxBodyBytes));
        huge.chunked = chunked;
        huge.pieceSize = 1024 * 1024;
        m_server->route(QStringLiteral("/huge.png"), huge);
        QVERIFY(load(*m_loader, m_server->address(QStringLiteral("/huge.png")), 100).isNull());
        // Nothing of a refused body may stay on disk, not even the part that had already arrived.
        QVERIFY(cacheFiles(m_cacheFolder).isEmpty());
    }

    void aPictureTooLargeToDecodeGivesNoImage()
    {
        // The body is a 1 × 1 picture with a changed header, so its byte count gives no hint.
        // Decoded at 4 bytes a pixel, the claim would need 60000 × 60000 × 4, about 14.4 GB.
        m_server->route(QStringLiteral("/bomb.png"), ok(pngClaiming(60000, 60000)));
        QVERIFY(load(*m_loader, m_server->address(QStringLiteral("/bomb.png")), 100).isNull());
        // With the limit equal to the claimed side no scaling down is asked for, and the decoder
        // must refuse by itself.
        QVERIFY(ImageLoader::decode(pngClaiming(60000, 60000), 60000).isNull());
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");

        // QtTest calls the data function before init(), when m_folder does not exist yet, so the
        // path has to come from m_localFiles.
        const QString picturePath = m_localFiles.filePath(QStringLiteral("logo.png"));
        QTest::newRow("local file") << QUrl::fromLocalFile(picturePath).toString();
        // The address holds a complete picture that needs no network, so its scheme is the only
        // ground for refusing it.
        QTest::newRow("data address") << QStringLiteral("data:image/png;base64,")
                + QString::fromLatin1(png(4, 4).toBase64());
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/logo.png");
        QTest::newRow("no scheme") << QStringLiteral("/logo.png");
    }

    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);

        // A real picture stands at the local address: it must not be read.
        const QString picturePath = m_localFiles.filePath(QStringLiteral("logo.png"));
        QFile file(picturePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(4, 4));
        file.close();
        // Any path would get a picture, so a stray request shows both as an image and in the
        // request count.
        m_server->setFallback([](const LoopbackHttpServer::Request &) { return ok(png(4, 4)); });

        QVERIFY(load(*m_loader, address, 100).isNull());
        QCOMPARE(m_server->requestCount(), 0);
    }

    void redirectsThatGoNowhereGiveNoImage_data()
    {
        QTest::addColumn<QString>("location");
        // The load has to end by itself here; a loader that followed without limit would never
        // return.
        QTest::newRow("to itself") << QStringLiteral("/loop");
        QTest::newRow("to a local file") << QStringLiteral("file:///etc/hostname");
    }

    void redirectsThatGoNowhereGiveNoImage()
    {
        QFETCH(QString, location);

        Response redirect;
        redirect.status = 302;
        redirect.headers = { { "Location", location.toUtf8() } };
        m_server->route(QStringLiteral("/loop"), redirect);
        QVERIFY(load(*m_loader, m_server->address(QStringLiteral("/loop")), 100).isNull());
    }

    void aRedirectToAPictureIsFollowed()
    {
        Response redirect;
        redirect.status = 301;
        redirect.headers = { { "Location", "/real.png" } };
        m_server->route(QStringLiteral("/moved.png"), redirect);
        m_server->route(QStringLiteral("/real.png"), ok(png(30, 10)));
        // The Location value is only a path, so it has to be resolved against the address that was
        // asked for.
        QCOMPARE(load(*m_loader, m_server->address(QStringLiteral("/moved.png")), 100).size(), QSize(30, 10));
    }

    void clearEmptiesBothCaches()
    {
        m_server->route(QStringLiteral("/logo.png"), ok(png(40, 40)));
        const QString address = m_server->address(QStringLiteral("/logo.png"));
        QVERIFY(!load(*m_loader, address, 100).isNull());
        // The file follows the picture.
        QTRY_COMPARE(cacheFiles(m_cacheFolder).size(), 1);

        awaitTask(m_loader->clear());
        QVERIFY(m_loader->cachedImage(url(address), 100).isNull());
        // Checked without polling: the files must be gone by the time the clear task finishes.
        QVERIFY(cacheFiles(m_cacheFolder).isEmpty());

        QVERIFY(!load(*m_loader, address, 100).isNull());
        // The second request shows that neither memory nor disk could still answer.
        QCOMPARE(m_server->requestCount(), 2);
        // Cleared while its file may still be on the way: the file does not come after.
        awaitTask(m_loader->clear());
        QVERIFY(cacheFiles(m_cacheFolder).isEmpty());
    }

    void storedBodiesOutliveTheLoader()
    {
        m_server->route(QStringLiteral("/logo.png"), ok(png(40, 40)));
        const QString address = m_server->address(QStringLiteral("/logo.png"));
        QVERIFY(!load(*m_loader, address, 100).isNull());
        // The file is written after the image is returned, so the test waits for it before another
        // loader reads the folder.
        QTRY_COMPARE(cacheFiles(m_cacheFolder).size(), 1);

        // The next start: the source is gone, the stored answer still shows, whatever its age.
        Response gone;
        gone.status = 404;
        m_server->route(QStringLiteral("/logo.png"), gone);
        ImageLoader restarted(m_cacheFolder);
        QCOMPARE(load(restarted, address, 100).size(), QSize(40, 40));
        // Still the one request from before the restart: the 404 now routed was never fetched.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void aCallerThatStopsWaitingStillFillsTheCache()
    {
        Response slow = ok(png(16, 16));
        // Keeps the download open past the point where the task below is destroyed.
        slow.headerDelayMs = 50;
        m_server->route(QStringLiteral("/logo.png"), slow);
        const QString address = m_server->address(QStringLiteral("/logo.png"));
        {
            // Dropped at once: nobody waits for the result.
            QCoro::Task<QImage> abandoned = m_loader->image(url(address), 100);
        }
        // With the task gone there is nothing left to await, so the cache is polled.
        QTRY_VERIFY(!m_loader->cachedImage(url(address), 100).isNull());
        QCOMPARE(m_loader->inflightCount(), 0);
    }

    void storedBodiesKeepToTheirBudgetDroppingTheLeastUsed()
    {
        const QString folder = m_folder->filePath(QStringLiteral("Budget"));
        // The budget is 250 bytes on disk, room for two of the 100 byte bodies below but not for
        // three.
        ImageResponseCache cache(folder, 0, 250);
        cache.store(QStringLiteral("http://a/1"), QByteArray(100, 'a'));
        cache.store(QStringLiteral("http://a/2"), QByteArray(100, 'b'));
        // This lookup is more than a check: it makes entry 1 more recently used than entry 2.
        // Without it the next store would drop entry 1.
        QCOMPARE(cache.lookup(QStringLiteral("http://a/1")), QByteArray(100, 'a'));
        cache.store(QStringLiteral("http://a/3"), QByteArray(100, 'c'));

        // The third body would make 300 bytes, over 250. Dropping entry 2 brings it back to 200.
        QCOMPARE(cache.diskBytes(), 200);
        QCOMPARE(cache.lookup(QStringLiteral("http://a/2")), std::nullopt);
        QCOMPARE(cache.lookup(QStringLiteral("http://a/1")), QByteArray(100, 'a'));
        QCOMPARE(cache.lookup(QStringLiteral("http://a/3")), QByteArray(100, 'c'));
        QCOMPARE(cacheFiles(folder).size(), 2);
        // The cache folder must not be readable by the group or by others.
        QVERIFY(!(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));

        // A file the cache did not write is neither read nor removed.
        QFile foreign(folder + QStringLiteral("/notes.txt"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();
        cache.clear();
        QCOMPARE(cacheFiles(folder), QStringList { QStringLiteral("notes.txt") });
        QCOMPARE(cache.lookup(QStringLiteral("http://a/1")), std::nullopt);
    }

private:
    // Outlives the data functions, which name files in it.
    QTemporaryDir m_localFiles;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_cacheFolder;
    // Declared after the server and the folder, so it is destroyed before them even if cleanup()
    // has not run.
    std::unique_ptr<ImageLoader> m_loader;
};

QTEST_MAIN(ImageLoaderTest)
#include "ImageLoaderTest.moc"
