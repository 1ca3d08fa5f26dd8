/*
 * Measures a Qt Quick window from inside its process: frame times, the delay from an action to the
 * frame that shows it, live QObjects and memory. Everything that waits goes through one helper
 * that spins the event loop on the calling thread until a condition holds. The window counts
 * frames twice, on the thread that renders them through atomics and on its own thread through
 * signals delivered there, and the waiting methods compare these counts. Scrolling and the
 * recording of frame times are built on top of that.
 */
#include "bench/ui/ScreenMeter.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <malloc.h>

// Qt's hooks for tools: slots 3 and 4 are called as each QObject is made and destroyed.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace ScreenMeter {

namespace {

// Atomic because QObjects come and go on several threads. An object made before counting began
// still lowers the number when it is destroyed, so compare two readings and do not take one as a
// total.
std::atomic<qint64> objects = 0;

void objectMade(QObject *)
{
    ++objects;
}

void objectGone(QObject *)
{
    --objects;
}

}

void countObjects()
{
    qtHookData[3] = reinterpret_cast<quintptr>(&objectMade);
    qtHookData[4] = reinterpret_cast<quintptr>(&objectGone);
}

qint64 liveObjects()
{
    return objects;
}

qint64 residentKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The field must include its colon. From "VmRSS:", a tab and "  5120 kB", the name and the
        // tab are cut off, the padding is trimmed and the part before the space gives 5120.
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

qint64 heapInUseKilobytes()
{
    // Chunks in use in every arena, and the large blocks mapped on their own.
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The loop sleeps until an event comes or the tick wakes it: a loop that polls without
    // sleeping takes a processor from the software renderer and makes every frame slower.
    QTimer tick;
    tick.start(1);
    // The condition is tested before the time, so one that already holds returns true without
    // handling any event. While this waits, any other pending event may run too.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void onLoop(QObject *context, const std::function<void()> &action)
{
    bool ran = false;
    QMetaObject::invokeMethod(
        context,
        [&] {
            action();
            ran = true;
        },
        Qt::QueuedConnection);
    waitFor([&] { return ran; }, 5000);
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Picks the nearest rank without interpolating: of 10 values, a share of 0.5 gives index 5
    // (4.5 + 0.5) and 0.95 gives index 9, the largest.
    return values[std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5))];
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

FramedWindow::FramedWindow(int width, int height)
    : m_window(new QQuickWindow)
{
    m_clock.start();
    m_window->resize(width, height);
    m_window->show();
    waitFor([&] { return m_window->isExposed(); }, 5000);
    // On the render thread: a frame is synchronised, then drawn and swapped, before the next one
    // is synchronised.
    connect(
        m_window, &QQuickWindow::beforeSynchronizing, this, [this] { ++m_syncs; }, Qt::DirectConnection);
    connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [this] {
            // The time is stored before the count. A waiter that sees the new count therefore
            // reads the time of that frame or a later one, never of an earlier one.
            m_swappedAt = m_clock.nsecsElapsed();
            m_swappedSync = m_syncs.load();
        },
        Qt::DirectConnection);
    // Without a direct connection this runs on the window object's own thread, so the frame count
    // and the recorded times need no atomics. The time is taken when the signal is handled there.
    connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
        const qint64 at = m_clock.nsecsElapsed();
        if (m_recording && m_lastFrame >= 0)
            m_frameTimes.push_back(double(at - m_lastFrame) / 1e6);
        m_lastFrame = at;
        ++m_frames;
    });
    m_window->update();
    waitFor([&] { return m_frames > 0; }, 5000);
}

FramedWindow::~FramedWindow()
{
    // Deleted in the body, while the counters that the connected lambdas write to still exist.
    delete m_window;
}

bool FramedWindow::waitForFrame(int milliseconds)
{
    // Asks for no frame itself: something must have changed the scene or called update(), or the
    // wait runs out. A frame already under way counts too.
    const int seen = m_frames;
    return waitFor([&] { return m_frames > seen; }, milliseconds);
}

bool FramedWindow::waitForFrameShowingNow(int milliseconds)
{
    // No frame is being synchronised while this thread runs: the next one to be is the first
    // to see the scene as it is now.
    const int target = m_syncs.load() + 1;
    m_window->update();
    if (!waitFor([&] { return m_swappedSync.load() >= target; }, milliseconds))
        return false;
    m_shownAt = m_swappedAt.load();
    return true;
}

double FramedWindow::measure(
    QObject *context, const std::function<void()> &action, const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    bool ran = false;
    QMetaObject::invokeMethod(
        context,
        [&] {
            timer.start();
            action();
            ran = true;
        },
        Qt::QueuedConnection);
    // The condition counts only once the action ran, so a state that held beforehand cannot end
    // the wait. Each of the two waits has the full time to itself.
    if (!waitFor([&] { return ran && condition(); }, milliseconds))
        return -1;
    // Moves the start onto the window's clock, which the swap time uses. With the clock at 900 ms
    // and the timer at 40 ms the action began at 860, and a swap at 912 gives 52 ms.
    const qint64 started = m_clock.nsecsElapsed() - timer.nsecsElapsed();
    if (!waitForFrameShowingNow(milliseconds))
        return -1;
    return double(m_shownAt - started) / 1e6;
}

void FramedWindow::setRecording(bool recording)
{
    m_recording = recording;
    // Forgets the last frame, so the pause between two recordings is not taken for an interval.
    // The first frame recorded only sets the start: 60 frames give 59 intervals.
    m_lastFrame = -1;
}

std::vector<double> FramedWindow::unchangedFrames(int count)
{
    // The caller's recorded times are set aside and put back, so the two sets do not mix.
    // Recording is off afterwards, even if it was on before.
    const std::vector<double> kept = m_frameTimes;
    m_frameTimes.clear();
    setRecording(true);
    for (int i = 0; i < count; ++i) {
        m_window->update();
        waitForFrame();
    }
    setRecording(false);
    std::vector<double> unchanged = m_frameTimes;
    m_frameTimes = kept;
    return unchanged;
}

QQuickItem *FramedWindow::show(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    QObject *made = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    // The QObject parent owns the item and deletes it with the window's content; the parent item
    // is what puts it on screen. The caller must not delete it.
    item->setParent(m_window->contentItem());
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->size());
    return item;
}

void scrollTo(FramedWindow &window, QQuickItem *flickable, double target, double step,
    const std::function<void(int steps, double y)> &progress)
{
    window.setRecording(true);
    int steps = 0;
    for (;;) {
        const double y = flickable->property("contentY").toDouble();
        if (std::abs(target - y) < 1)
            break;
        // The last step is cut to land on the target: from 0 to 250 in steps of 100 the positions
        // are 100, 200 and 250.
        const double next = std::abs(target - y) < step ? target : y + (target > y ? step : -step);
        onLoop(flickable, [&] { flickable->setProperty("contentY", next); });
        window.waitForFrame();
        ++steps;
        if (progress)
            progress(steps, next);
        // Only a downward scroll needs this. Without it, a target beyond a list that turned out
        // shorter might never be reached and the loop would go on.
        if (target > y)
            target = std::min(target, bottomOf(flickable));
    }
    window.setRecording(false);
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    // The root itself can match; below it the search goes depth first and returns the first match.
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

double topOf(QQuickItem *flickable)
{
    return flickable->property("originY").toDouble() - flickable->property("topMargin").toDouble();
}

double bottomOf(QQuickItem *flickable)
{
    // The content position at which the end of the content, with its margin, meets the lower edge:
    // 1,000 high in a view of 400 with a bottom margin of 20 and origin 0 gives 620.
    return flickable->property("contentHeight").toDouble() - flickable->property("height").toDouble()
        + flickable->property("originY").toDouble() + flickable->property("bottomMargin").toDouble();
}

}
