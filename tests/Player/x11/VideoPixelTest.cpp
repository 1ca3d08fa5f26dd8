#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "tests/support/TestUrl.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int kFrameTimeout = 30000;

// One still picture of a known pattern, encoded once per size at the start of the run and
// decoded independently (by ffmpeg) as the reference that every engine's frame is held to.
struct Clip
{
    QString name;
    QSize size;
    QString path;
    QByteArray yuv; // the reference: planar 4:2:0, as ffmpeg decodes the file
    QByteArray rgb; // the same, as 8-bit RGB
    bool platformPlays = true; // the platform player need not decode MPEG-2
};

// What a frame's planes differ from the reference by: the mean of the absolute differences per
// sample, for the luma and the two chroma planes.
struct PlaneError
{
    double y = 0;
    double u = 0;
    double v = 0;
};

QString ffmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

bool run(const QStringList &arguments)
{
    QProcess process;
    process.start(ffmpeg(),
        QStringList { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

// The first frame as ffmpeg decodes it; turned into RGB by this colour matrix, where one is given
// (the pattern's files say none: HD pictures are taken as BT.709, others as BT.601).
QByteArray decodeFirstFrame(
    const QString &path, const QString &pixelFormat, const QString &target, const QString &matrix = QString())
{
    QStringList arguments { QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1") };
    if (!matrix.isEmpty())
        arguments << QStringLiteral("-vf") << QStringLiteral("scale=in_color_matrix=%1").arg(matrix);
    arguments << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt") << pixelFormat
              << target;
    if (!run(arguments))
        return {};
    QFile file(target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample of the frame's plane at the picture's (x, y), the plane subsampled by `shift`.
int sample(const QVideoFrame &frame, int plane, QPoint origin, int x, int y, int shift, int step = 1, int offset = 0)
{
    const int row = (origin.y() >> shift) + y;
    const int column = ((origin.x() >> shift) + x) * step + offset;
    return frame.bits(plane)[qsizetype(row) * frame.bytesPerLine(plane) + column];
}

// A reference plane at the size the frame shows it: libvlc scales a picture whose size it learns
// only after its first picture onto the decoder's buffer, a few lines and columns larger.
QImage referencePlane(const uchar *data, QSize size, QSize shown)
{
    const QImage plane(data, size.width(), size.height(), size.width(), QImage::Format_Grayscale8);
    return shown == size ? plane.copy() : plane.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

double planeError(
    const QVideoFrame &mapped, int plane, QPoint origin, int shift, int step, int offset, const QImage &reference)
{
    double sum = 0;
    for (int y = 0; y < reference.height(); ++y) {
        const uchar *line = reference.constScanLine(y);
        for (int x = 0; x < reference.width(); ++x)
            sum += std::abs(sample(mapped, plane, origin, x, y, shift, step, offset) - int(line[x]));
    }
    return sum / (double(reference.width()) * reference.height());
}

std::optional<PlaneError> compareWithPlanes(const QVideoFrame &mapped, const Clip &clip)
{
    const QVideoFrameFormat::PixelFormat format = mapped.pixelFormat();
    if (format != QVideoFrameFormat::Format_YUV420P && format != QVideoFrameFormat::Format_NV12)
        return std::nullopt;
    const QRect viewport = mapped.surfaceFormat().viewport().isValid() ? mapped.surfaceFormat().viewport()
                                                                       : QRect(QPoint(0, 0), mapped.size());
    const QSize size = clip.size;
    const QSize chroma((size.width() + 1) / 2, (size.height() + 1) / 2);
    const QSize shownChroma((viewport.width() + 1) / 2, (viewport.height() + 1) / 2);
    const auto *reference = reinterpret_cast<const uchar *>(clip.yuv.constData());
    const uchar *referenceU = reference + qsizetype(size.width()) * size.height();
    const uchar *referenceV = referenceU + qsizetype(chroma.width()) * chroma.height();
    const bool semiPlanar = format == QVideoFrameFormat::Format_NV12;
    PlaneError error;
    error.y = planeError(mapped, 0, viewport.topLeft(), 0, 1, 0, referencePlane(reference, size, viewport.size()));
    error.u = planeError(
        mapped, 1, viewport.topLeft(), 1, semiPlanar ? 2 : 1, 0, referencePlane(referenceU, chroma, shownChroma));
    error.v = planeError(mapped, semiPlanar ? 1 : 2, viewport.topLeft(), 1, semiPlanar ? 2 : 1, semiPlanar ? 1 : 0,
        referencePlane(referenceV, chroma, shownChroma));
    return error;
}

// The mean absolute difference per colour channel between the picture as Qt converts it for the
// screen and the reference converted by ffmpeg. Colour matrices and chroma filters differ a
// little between the two; a misread plane differs by tens over most of the picture.
double compareWithImage(const QVideoFrame &frame, const Clip &clip)
{
    QImage image = frame.toImage().convertToFormat(QImage::Format_RGB888);
    // Qt converts the whole frame; the screen shows its viewport.
    const QRect viewport = frame.surfaceFormat().viewport();
    if (viewport.isValid() && image.size() == frame.size())
        image = image.copy(viewport);
    QImage reference(reinterpret_cast<const uchar *>(clip.rgb.constData()), clip.size.width(), clip.size.height(),
        clip.size.width() * 3, QImage::Format_RGB888);
    if (image.size() != clip.size)
        reference = reference.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        const uchar *expected = reference.constScanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            sum += std::abs(int(line[x]) - int(expected[x]));
    }
    return sum / (double(image.width()) * image.height() * 3);
}

bool copyPlanes(const QVideoFrame &from, QVideoFrame &to)
{
    if (!to.map(QVideoFrame::WriteOnly))
        return false;
    const bool sameLayout = to.planeCount() == from.planeCount();
    for (int plane = 0; sameLayout && plane < from.planeCount(); ++plane) {
        const int lines = std::min(
            from.mappedBytes(plane) / from.bytesPerLine(plane), to.mappedBytes(plane) / to.bytesPerLine(plane));
        const int length = std::min(from.bytesPerLine(plane), to.bytesPerLine(plane));
        for (int line = 0; line < lines; ++line)
            std::memcpy(to.bits(plane) + qsizetype(line) * to.bytesPerLine(plane),
                from.bits(plane) + qsizetype(line) * from.bytesPerLine(plane), std::size_t(length));
    }
    to.unmap();
    return sameLayout;
}

bool sameStrides(const QVideoFrame &mapped, QVideoFrame other)
{
    if (!other.map(QVideoFrame::ReadOnly))
        return false;
    bool same = other.planeCount() == mapped.planeCount();
    for (int plane = 0; same && plane < mapped.planeCount(); ++plane)
        same = other.bytesPerLine(plane) == mapped.bytesPerLine(plane);
    other.unmap();
    return same;
}

// A frame of its own, laid out as the engine laid it out (so that Qt reads the copy as it reads
// the original): an engine writes the next pictures into the frames it handed out once they are
// off the screen, and this one is looked at long after.
QVideoFrame copyOf(QVideoFrame frame)
{
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    QVideoFrame copy(frame.surfaceFormat());
    if (!sameStrides(frame, copy)) {
        // A frame of a decoder's own memory: Qt's own layout of a planar frame is exact only for
        // heights that are multiples of four.
        const QSize size = frame.size();
        QVideoFrameFormat format(QSize(size.width(), (size.height() + 3) & ~3), frame.pixelFormat());
        format.setViewport(
            frame.surfaceFormat().viewport().isValid() ? frame.surfaceFormat().viewport() : QRect(QPoint(0, 0), size));
        format.setColorSpace(frame.surfaceFormat().colorSpace());
        format.setColorRange(frame.surfaceFormat().colorRange());
        copy = QVideoFrame(format);
    }
    if (!copyPlanes(frame, copy))
        copy = QVideoFrame();
    frame.unmap();
    return copy;
}

std::shared_ptr<VLCInstance> testInstance()
{
    static std::shared_ptr<VLCInstance> instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    return instance;
}

} // namespace

// Plays short local files of a known still pattern through each engine into a QVideoSink and
// holds a frame, plane by plane and as Qt turns it into a picture, to the frame ffmpeg decodes
// from the same file. Sizes: the common broadcast ones, widths whose half is no multiple of 16,
// an anamorphic PAL picture and an odd height. Runs in a real window system with Mesa's OpenGL,
// where Qt converts frames on the GPU as the screen does.
class VideoPixelTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QList<Clip> m_clips;

    const Clip &clip(const QString &name) const
    {
        for (const Clip &candidate : m_clips)
            if (candidate.name == name)
                return candidate;
        qFatal("no clip %s", qPrintable(name));
    }

    static QVideoFrame takeFrame(QVideoSink &sink, const std::function<void()> &start)
    {
        QVideoFrame taken;
        int seen = 0;
        const QMetaObject::Connection taking
            = QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame &frame) {
                  // A few frames in, past whatever a decoder shows while it settles.
                  if (frame.isValid() && ++seen == 3)
                      taken = copyOf(frame);
              });
        start();
        [[maybe_unused]] const bool arrived = QTest::qWaitFor([&] { return taken.isValid(); }, kFrameTimeout);
        QObject::disconnect(taking);
        return taken;
    }

    void check(const QVideoFrame &taken, const Clip &source, bool exactSize)
    {
        QVERIFY2(taken.isValid(), "no picture reached the sink");
        QVideoFrame frame = taken;
        const QRect viewport = frame.surfaceFormat().viewport();
        // Never smaller than the picture, and larger only by what a decoder rounds sizes up to.
        QVERIFY2(viewport.width() >= source.size.width() && viewport.height() >= source.size.height()
                && viewport.width() < source.size.width() + 32 && viewport.height() < source.size.height() + 36,
            qPrintable(QStringLiteral("viewport %1x%2").arg(viewport.width()).arg(viewport.height())));
        if (exactSize)
            QCOMPARE(viewport.size(), source.size);
        QVERIFY(frame.map(QVideoFrame::ReadOnly));
        const std::optional<PlaneError> planes = compareWithPlanes(frame, source);
        frame.unmap();
        if (planes) {
            qInfo("planes: Y %.2f, U %.2f, V %.2f", planes->y, planes->u, planes->v);
            QVERIFY2(planes->y < 2 && planes->u < 2 && planes->v < 2, "a plane differs from the decoded source");
        }
        const double image = compareWithImage(taken, source);
        qInfo("picture: %.2f", image);
        QVERIFY2(image < 8, "the picture differs from the decoded source");
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (ffmpeg().isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("ffmpeg is missing (scripts/setup installs it)");
            QSKIP("ffmpeg is missing (scripts/setup installs it)");
        }
        QVERIFY(m_folder.isValid());
        struct Source
        {
            const char *name;
            QSize size;
            const char *extra; // a filter after the pattern
            enum Codec {
                h264,
                mpeg2,
                ffv1
            } codec; // the first two in a transport stream; ffv1
                     // (lossless, odd sizes) in Matroska
        };
        const Source sources[] = {
            { "1280x720", QSize(1280, 720), "", Source::h264 },
            { "1920x1080", QSize(1920, 1080), "", Source::h264 },
            { "1920x1080 MPEG-2", QSize(1920, 1080), "", Source::mpeg2 },
            { "854x480", QSize(854, 480), "", Source::h264 },
            { "1366x768", QSize(1366, 768), "", Source::h264 },
            { "720x576 anamorphic", QSize(720, 576), ",setsar=64/45", Source::h264 },
            { "640x361", QSize(640, 361), "", Source::ffv1 },
        };
        for (const Source &source : sources) {
            Clip made;
            made.name = QString::fromLatin1(source.name);
            made.size = source.size;
            const QString stem = m_folder.filePath(made.name).replace(u' ', u'-');
            made.path = stem + (source.codec == Source::ffv1 ? QStringLiteral(".mkv") : QStringLiteral(".ts"));
            made.platformPlays = source.codec != Source::mpeg2;
            const QString pattern = QStringLiteral("smptebars=size=%1x%2:rate=10:duration=3%3")
                                        .arg(source.size.width())
                                        .arg(source.size.height())
                                        .arg(QString::fromLatin1(source.extra));
            QStringList arguments { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), pattern };
            if (source.codec == Source::h264)
                arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                          << QStringLiteral("ultrafast") << QStringLiteral("-qp") << QStringLiteral("0");
            else if (source.codec == Source::mpeg2)
                arguments << QStringLiteral("-c:v") << QStringLiteral("mpeg2video") << QStringLiteral("-q:v")
                          << QStringLiteral("2");
            else
                arguments << QStringLiteral("-c:v") << QStringLiteral("ffv1");
            arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << made.path;
            QVERIFY(run(arguments));
            made.yuv = decodeFirstFrame(made.path, QStringLiteral("yuv420p"), stem + QStringLiteral(".yuv"));
            made.rgb = decodeFirstFrame(made.path, QStringLiteral("rgb24"), stem + QStringLiteral(".rgb"),
                source.size.height() >= 720 ? QStringLiteral("bt709") : QStringLiteral("bt601"));
            QVERIFY(!made.yuv.isEmpty() && !made.rgb.isEmpty());
            m_clips.append(made);
        }
    }

    void vlcEngine_data()
    {
        QTest::addColumn<QString>("name");
        for (const Clip &made : std::as_const(m_clips))
            QTest::newRow(qPrintable(made.name)) << made.name;
    }

    void vlcEngine()
    {
        QFETCH(QString, name);
        const Clip &source = clip(name);
        VLCEngine engine(testInstance(), Clock::system());
        QVideoSink sink;
        engine.attach(&sink);
        const QVideoFrame frame
            = takeFrame(sink, [&] { engine.play(url(QUrl::fromLocalFile(source.path).toString()), std::nullopt, 1); });
        // libvlc knows a picture's size before the first picture only from a container that
        // says it (Matroska); a transport stream's it learns from the first picture. Before, the
        // decoder's coded size stands in, which is the picture's for whole macroblocks (and
        // 1080 lines coded as 1088): such a picture fills its frame exactly, no band beside it.
        // A picture cropped within a macroblock (854, 1366 columns) is stretched by a few.
        const QSize size = source.size;
        const bool wholeMacroblocks = size.width() % 16 == 0 && (size.height() % 16 == 0 || size.height() == 1080);
        check(frame, source, source.path.endsWith(QStringLiteral(".mkv")) || wholeMacroblocks);
    }

    void platformEngine_data()
    {
        QTest::addColumn<QString>("name");
        for (const Clip &made : std::as_const(m_clips))
            if (made.platformPlays)
                QTest::newRow(qPrintable(made.name)) << made.name;
    }

    void platformEngine()
    {
        QFETCH(QString, name);
        const Clip &source = clip(name);
        AVPlayerEngine engine;
        QVideoSink sink;
        engine.player()->setVideoSink(&sink);
        const QVideoFrame frame
            = takeFrame(sink, [&] { engine.play(url(QUrl::fromLocalFile(source.path).toString()), std::nullopt, 1); });
        check(frame, source, true);
    }
};

QTEST_MAIN(VideoPixelTest)
#include "VideoPixelTest.moc"
