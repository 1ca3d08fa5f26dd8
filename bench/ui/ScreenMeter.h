#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <vector>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// What the screen-measuring tools share: a window at the measured size whose frames are timed,
// the event loop driven the way input drives it, QObjects and resident memory counted.
namespace ScreenMeter {

// Counts every QObject made and destroyed from here on, on whichever thread.
void countObjects();
qint64 liveObjects();

// Kilobytes of the process's resident set: now ("VmRSS:") or at its peak ("VmHWM:").
qint64 residentKilobytes(const char *field);
// Lets the peak start again from the current resident set.
void resetPeak();
// Kilobytes the allocator has handed out and not had back, on every thread. Set against the
// resident set, it tells memory in use from freed memory the allocator keeps.
qint64 heapInUseKilobytes();

// Spins the event loop until the condition holds; false after the time is up.
bool waitFor(const std::function<bool()> &condition, int milliseconds);

// Runs the action as an event of the loop, the way a wheel or a key reaches the view, and waits
// until it ran. Called straight from main() (outside any event), the views' deleteLater() would
// be marked for a loop that never returns, and every delegate scrolled past would stay.
void onLoop(QObject *context, const std::function<void()> &action);

double percentile(std::vector<double> values, double share);
double milliseconds(const QElapsedTimer &timer);

// A shown window whose swapped frames are counted, and timed while recording.
class FramedWindow : public QObject
{
public:
    FramedWindow(int width, int height);
    ~FramedWindow() override;

    QQuickWindow *window() const { return m_window; }
    int frames() const { return m_frames; }
    // Nanoseconds on the meter's clock now.
    qint64 now() const { return m_clock.nsecsElapsed(); }
    // Nanoseconds on the meter's clock when the last frame was swapped.
    qint64 lastFrameAt() const { return m_lastFrame; }
    // Waits for the next frame after the current one; false after the time is up.
    bool waitForFrame(int milliseconds = 1000);
    // Waits until a frame synchronised after this call has been swapped: the first frame that
    // shows the scene as it is now (a frame under way was synchronised before and does not);
    // false after the time is up.
    bool waitForFrameShowingNow(int milliseconds = 5000);
    // Nanoseconds on the meter's clock when that frame was swapped, taken on the thread that
    // swapped it.
    qint64 shownAt() const { return m_shownAt; }
    // Runs the action on the loop, waits until the condition holds, then for the frame that
    // shows it: the milliseconds from the action to that frame's swap, or -1 after the time is up.
    double measure(QObject *context, const std::function<void()> &action, const std::function<bool()> &condition,
        int milliseconds = 30000);

    // The intervals between frames swapped while recording, in milliseconds.
    void setRecording(bool recording);
    const std::vector<double> &frameTimes() const { return m_frameTimes; }
    void clearFrameTimes() { m_frameTimes.clear(); }

    // The intervals of frames drawn again with nothing changed: what the renderer and the machine
    // take for the window at its size, the floor under every other frame time.
    std::vector<double> unchangedFrames(int count);

    // Makes an item from QML text with the properties, sized to the window and shown in it;
    // null (and the error on stderr) when it does not build.
    QQuickItem *show(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties);

private:
    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    qint64 m_lastFrame = -1;
    bool m_recording = false;
    int m_frames = 0;
    // Frames synchronised, and of the last frame swapped the count when it was synchronised and
    // when it was swapped: written on the render thread.
    std::atomic<int> m_syncs = 0;
    std::atomic<int> m_swappedSync = 0;
    std::atomic<qint64> m_swappedAt = -1;
    qint64 m_shownAt = -1;
    std::vector<double> m_frameTimes;
};

// Scrolls the flickable to the content position one step per frame, recording the frames, and
// calls `progress` after every step with the steps made and the position reached. A list's
// length is an estimate until every delegate was made once, so the target shrinks with it.
void scrollTo(FramedWindow &window, QQuickItem *flickable, double target, double step,
    const std::function<void(int steps, double y)> &progress = {});

// The item of that name under the root in the item tree, which holds a view's delegates (they are
// no QObject children of the view); null without one.
QQuickItem *findItem(QQuickItem *root, const QString &objectName);

// The flickable's first and last content positions.
double topOf(QQuickItem *flickable);
double bottomOf(QQuickItem *flickable);

}
