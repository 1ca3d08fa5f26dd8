// Loaded into the real program with LD_PRELOAD by the evening_tour tool: it finds the program's
// window as it is made, times the frames that first show each step of an evening, drives the
// window with the mouse and the keyboard as a user does, and writes one line per figure to the
// standard error, "tour-probe <name> <value>", times on the monotonic clock in nanoseconds, so
// that the tool can take them from its own start of the process.
//
// ONDIVO_TOUR_PROBE=start ends the program once the start page is drawn and the splash is gone;
// "tour" goes on through the live rows, a played channel, zaps, the guide, a multiview of four and
// a search, then reports the process's peak memory and ends the program the way closing the
// window does.
//
// A frame shows a state when the state held on the main thread before that frame was synchronized:
// the condition is asked after the animations of each frame, and the swap of that same frame is the
// time. A picture of a channel counts once the video sink has a frame of its width.

#include "bench/ui/ScreenMeter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using namespace std::chrono_literals;

// Generous, as in the window tests: a loaded machine draws a full window in software slowly.
constexpr int kShows = 30000;
// A zap that follows the previous start within 1.5 s waits for the debounce; the figures are of
// zaps a viewer makes one at a time.
constexpr auto kBetweenZaps = 1700ms;
constexpr int kZaps = 10;
// What a start shows, in the order the start watches it.
constexpr const char *kStartNames[] = { "start-page", "start-rows", "splash-gone", "start-player" };
// The names the evening_tour tool gives its catalog: the first group and its channels by number.
const QString kFirstGroup = QStringLiteral("Gruppe 001");
constexpr int kLargeWidth = 1280;
QString channelName(int index)
{
    return QStringLiteral("Sender %1").arg(index + 1, 6, 10, QChar(u'0'));
}

qint64 monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void report(const char *name, const QString &value)
{
    std::fprintf(stderr, "tour-probe %s %s\n", name, qPrintable(value));
    std::fflush(stderr);
}

void reportTime(const char *name, qint64 at)
{
    report(name, QString::number(at));
}

// Milliseconds from the action to the frame that showed its outcome, -1 when none came.
void reportSpan(const char *name, qint64 from, qint64 to)
{
    report(name, to < 0 ? QStringLiteral("-1") : QString::number(double(to - from) / 1e6, 'f', 1));
}

bool isShown(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->isVisible() || up->opacity() <= 0.01)
            return false;
    }
    return true;
}

class Probe : public QObject
{
public:
    explicit Probe(QQuickWindow *window)
        : m_window(window)
    {
        // On the render thread where there is one: only atomics are touched there.
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                const qint64 now = monotonicNanoseconds();
                qint64 none = -1;
                m_firstFrame.compare_exchange_strong(none, now);
                for (Watch &watch : m_watches) {
                    if (watch.armed.exchange(false))
                        watch.shownAt = now;
                }
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                for (Watch &watch : m_watches) {
                    if (watch.pending.exchange(false))
                        watch.armed = true;
                }
            },
            Qt::DirectConnection);
        connect(window, &QQuickWindow::afterAnimating, this, [this] {
            for (Watch &watch : m_watches) {
                if (watch.condition && watch.shownAt < 0 && !watch.armed && watch.condition())
                    watch.pending = true;
            }
        });
    }

    QCoro::Task<> run(bool wholeTour)
    {
        QPointer<Probe> self(this);
        co_await startPage();
        if (self && wholeTour && m_failed.isEmpty())
            co_await tour();
        if (!self)
            co_return;
        if (!m_failed.isEmpty())
            report("failed", m_failed);
        report("peak-kib", QString::number(ScreenMeter::residentKilobytes("VmHWM:")));
        report("done", QString());
        // As closing the window does: the program takes its session and players down in order.
        m_window->close();
        QCoreApplication::quit();
    }

private:
    // The start page comes under the splash; once the catalog is read the session opens the live
    // player on the start channel over it.
    QCoro::Task<> startPage()
    {
        // Filled one by one: an initializer list inside a coroutine trips the compiler.
        std::vector<std::function<bool()>> conditions;
        conditions.push_back([this] { return shown(QStringLiteral("headerTitle")) != nullptr; });
        conditions.push_back([this] { return shownWithPrefix(QStringLiteral("row:")).size() >= 2; });
        conditions.push_back([this] { return !shown(QStringLiteral("introTap")); });
        conditions.push_back([this] { return shown(QStringLiteral("playerScreen")) != nullptr; });
        const std::vector<qint64> times = co_await framesShowing(std::move(conditions));
        for (size_t index = 0; index < times.size(); ++index) {
            if (!check(times[index] >= 0, QString::fromLatin1(kStartNames[index])))
                co_return;
        }
        reportTime("first-frame", m_firstFrame);
        for (size_t index = 0; index < times.size(); ++index)
            reportTime(kStartNames[index], times[index]);
        report("resident-kib", QString::number(ScreenMeter::residentKilobytes("VmRSS:")));
        shot(QStringLiteral("start-channel"));
    }

    QCoro::Task<> tour()
    {
        // The window has no window manager to give it the keyboard on a virtual display.
        m_window->requestActivate();
        if (!check(co_await until([this] { return m_window->isActive(); }), QStringLiteral("window active")))
            co_return;
        // Out of the start channel, back to the tabs.
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (!check(co_await until([this] { return !shown(QStringLiteral("playerScreen")); }),
                QStringLiteral("start channel closed")))
            co_return;
        shot(QStringLiteral("start-page"));

        // The live tab: the first group's row with its tiles.
        QQuickItem *firstRow = nullptr;
        qint64 at = co_await click(shown(QStringLiteral("tab-live")));
        qint64 shownAt = co_await frameShowing([&] {
            firstRow = shown(QStringLiteral("row-group:") + kFirstGroup);
            return firstRow && shownWithPrefix(QStringLiteral("tile-"), firstRow).size() >= 2;
        });
        reportSpan("live-rows-ms", at, shownAt);
        if (!check(shownAt >= 0, QStringLiteral("live rows")))
            co_return;
        shot(QStringLiteral("live"));

        // Its second channel (the first still plays behind the tabs), to the picture in the player.
        QList<QQuickItem *> tiles = shownWithPrefix(QStringLiteral("tile-"), firstRow);
        std::sort(tiles.begin(), tiles.end(), [](const QQuickItem *left, const QQuickItem *right) {
            return left->mapToScene(QPointF()).x() < right->mapToScene(QPointF()).x();
        });
        // Clicked, and where the click does not start it, taken with the keyboard.
        QPointer<QQuickItem> tile(tiles.value(1));
        at = co_await click(tile);
        if (!co_await until([this] { return shown(QStringLiteral("playerScreen")) != nullptr; }, 3000) && tile) {
            report("note", QStringLiteral("the tile took no click; Space instead"));
            tile->forceActiveFocus(Qt::TabFocusReason);
            at = monotonicNanoseconds();
            QTest::keyClick(m_window, Qt::Key_Space);
        }
        if (!check(co_await watchPicture(), QStringLiteral("player")))
            co_return;
        shownAt = co_await frameShowing([this] { return m_frameWidth > 0; });
        reportSpan("play-ms", at, shownAt);
        if (!check(shownAt >= 0, QStringLiteral("first picture")))
            co_return;

        // Zaps one at a time, down and back up, between streams of two picture sizes.
        for (int zap = 0; zap < kZaps; ++zap) {
            co_await QCoro::sleepFor(kBetweenZaps);
            const int before = m_frameWidth;
            at = monotonicNanoseconds();
            QTest::keyClick(m_window, zap % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
            shownAt = co_await frameShowing([this, before] { return m_frameWidth > 0 && m_frameWidth != before; });
            report("zap-ms", QStringLiteral("%1 %2").arg(m_frameWidth).arg(shownAt < 0 ? -1.0 : (shownAt - at) / 1e6));
            if (!check(shownAt >= 0, QStringLiteral("zap %1").arg(zap)))
                co_return;
        }
        shot(QStringLiteral("zapped"));

        // A channel by its number: the entry takes it when no further digit comes.
        co_await QCoro::sleepFor(kBetweenZaps);
        const int before = m_frameWidth;
        at = monotonicNanoseconds();
        // Odd numbers are the small picture, even ones the large: another size than the one shown.
        QTest::keyClick(m_window, before == kLargeWidth ? Qt::Key_5 : Qt::Key_4);
        shownAt = co_await frameShowing([this, before] { return m_frameWidth > 0 && m_frameWidth != before; });
        reportSpan("number-zap-ms", at, shownAt);
        if (!check(shownAt >= 0, QStringLiteral("number entry")))
            co_return;

        QTest::keyClick(m_window, Qt::Key_Escape);
        if (!check(co_await until([this] { return !shown(QStringLiteral("playerScreen")); }), QStringLiteral("back")))
            co_return;

        // The guide, to its first programme cells.
        at = co_await click(shown(QStringLiteral("segment2"), shown(QStringLiteral("modePicker"))));
        shownAt = co_await frameShowing([this] { return !shownWithPrefix(QStringLiteral("cell_")).isEmpty(); });
        reportSpan("guide-ms", at, shownAt);
        if (!check(shownAt >= 0, QStringLiteral("guide")))
            co_return;
        shot(QStringLiteral("guide"));
        co_await click(shown(QStringLiteral("segment0"), shown(QStringLiteral("modePicker"))));

        co_await multiview();
        if (!m_failed.isEmpty())
            co_return;

        // A search over the whole catalog, to its first channel shown.
        co_await click(shown(QStringLiteral("tab-search")));
        QQuickItem *field = nullptr;
        if (!check(co_await until([&] { return (field = shown(QStringLiteral("searchField"))) != nullptr; }),
                QStringLiteral("search field")))
            co_return;
        co_await click(field);
        const QString query = QStringLiteral("Sender 0000");
        for (const QChar character : query.chopped(1))
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(character), Qt::NoModifier);
        at = monotonicNanoseconds();
        QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(query.back()), Qt::NoModifier);
        shownAt = co_await frameShowing([this] { return !shownWithPrefix(QStringLiteral("channel-")).isEmpty(); });
        reportSpan("search-ms", at, shownAt);
        if (check(shownAt >= 0, QStringLiteral("search results")))
            shot(QStringLiteral("search"));
    }

    // Four channels of the first group side by side, picked one by one, each to its picture.
    QCoro::Task<> multiview()
    {
        qint64 at = co_await click(shown(QStringLiteral("multiviewButton")));
        QQuickItem *screen = nullptr;
        qint64 shownAt
            = co_await frameShowing([&] { return (screen = shown(QStringLiteral("multiviewScreen"))) != nullptr; });
        reportSpan("multiview-ms", at, shownAt);
        if (!check(shownAt >= 0, QStringLiteral("multiview")))
            co_return;
        for (int index = 0; index < 4; ++index) {
            const QString add = index == 0 ? QStringLiteral("emptyAddButton") : QStringLiteral("addButton");
            QQuickItem *sheet = nullptr;
            for (int attempt = 0; attempt < 3 && !sheet; ++attempt) {
                co_await click(shown(add, screen));
                co_await until([&] { return (sheet = openPopup(QStringLiteral("pickerSheet"))) != nullptr; }, 5000);
            }
            if (!check(sheet != nullptr, QStringLiteral("multiview picker %1").arg(index)))
                co_return;
            QQuickItem *source = nullptr;
            co_await until(
                [&] { return (source = withText(QStringLiteral("source:"), kFirstGroup, sheet)) != nullptr; });
            if (!check(source != nullptr, QStringLiteral("multiview group %1").arg(index)))
                co_return;
            co_await click(source);
            const QString name = channelName(index);
            QQuickItem *cell = nullptr;
            co_await until([&] {
                cell = withText(QStringLiteral("channel:"), name, sheet);
                return cell && cell->isEnabled();
            });
            if (!check(cell != nullptr, name))
                co_return;
            co_await click(cell);
            co_await until([this] { return !openPopup(QStringLiteral("pickerSheet")); });
        }
        // Every picture playing.
        co_await until([&] {
            int playing = 0;
            for (int index = 0; index < 4; ++index) {
                QQuickItem *tile = shown(QStringLiteral("tile%1").arg(index), screen);
                QQuickItem *picture = tile ? shown(QStringLiteral("picture"), tile) : nullptr;
                playing += picture ? 1 : 0;
            }
            return playing == 4;
        });
        co_await QCoro::sleepFor(3s);
        shot(QStringLiteral("multiview"));
        report("multiview-resident-kib", QString::number(ScreenMeter::residentKilobytes("VmRSS:")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        check(co_await until([this] { return !shown(QStringLiteral("multiviewScreen")); }),
            QStringLiteral("multiview closed"));
    }

    // The times of the first frames that show each condition, watched side by side; -1 for one
    // that no frame showed within the time.
    QCoro::Task<std::vector<qint64>> framesShowing(
        std::vector<std::function<bool()>> conditions, int milliseconds = kShows)
    {
        QPointer<Probe> self(this);
        const size_t count = std::min(conditions.size(), m_watches.size());
        for (size_t index = 0; index < count; ++index) {
            Watch &watch = m_watches[index];
            watch.shownAt = -1;
            watch.armed = false;
            watch.pending = false;
            watch.condition = std::move(conditions[index]);
        }
        m_window->update();
        const auto allShown = [this, count] {
            for (size_t index = 0; index < count; ++index) {
                if (m_watches[index].shownAt < 0)
                    return false;
            }
            return true;
        };
        QElapsedTimer waited;
        waited.start();
        while (self && !allShown() && waited.elapsed() < milliseconds)
            co_await QCoro::sleepFor(2ms);
        std::vector<qint64> times;
        if (!self)
            co_return times;
        for (size_t index = 0; index < count; ++index) {
            m_watches[index].condition = nullptr;
            times.push_back(m_watches[index].shownAt.load());
        }
        co_return times;
    }

    // The time of the first frame that shows the condition, -1 when none did within the time.
    QCoro::Task<qint64> frameShowing(std::function<bool()> condition, int milliseconds = kShows)
    {
        std::vector<std::function<bool()>> conditions;
        conditions.push_back(std::move(condition));
        const std::vector<qint64> times = co_await framesShowing(std::move(conditions), milliseconds);
        co_return times.empty() ? -1 : times.front();
    }

    QCoro::Task<bool> until(std::function<bool()> condition, int milliseconds = kShows)
    {
        QPointer<Probe> self(this);
        QElapsedTimer waited;
        waited.start();
        while (self && !condition()) {
            if (waited.elapsed() > milliseconds)
                co_return false;
            co_await QCoro::sleepFor(10ms);
        }
        co_return bool(self);
    }

    // Where the frames draw the item once it stands still (a list that has just changed is laid
    // out at its polish, a screen that comes in slides), clicked there; the time of the click.
    QCoro::Task<qint64> click(QQuickItem *item)
    {
        if (!item) {
            check(false, QStringLiteral("nothing to click"));
            co_return -1;
        }
        QPointer<QQuickItem> target(item);
        QPoint place(-1, -1);
        for (int frame = 0; frame < 100 && target; ++frame) {
            const QPoint before = place;
            place = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
            if (place == before)
                break;
            co_await QCoro::sleepFor(20ms);
        }
        const qint64 at = monotonicNanoseconds();
        if (target)
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, place);
        co_return at;
    }

    // Follows the picture of the live player from now on: the width of its latest frame.
    QCoro::Task<bool> watchPicture()
    {
        QQuickItem *picture = nullptr;
        const bool found = co_await until([&] {
            QQuickItem *screen = shown(QStringLiteral("playerScreen"));
            return screen && (picture = find(QStringLiteral("picture"), screen)) != nullptr;
        });
        auto *sink = found ? qobject_cast<QVideoSink *>(picture->property("videoSink").value<QObject *>()) : nullptr;
        if (!sink)
            co_return false;
        // On the thread that hands the frame over, next to the picture item's own handler.
        connect(
            sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) {
                const int width = frame.surfaceFormat().viewport().width();
                m_frameWidth = width;
            },
            Qt::DirectConnection);
        co_return true;
    }

    bool check(bool holds, const QString &step)
    {
        if (!holds && m_failed.isEmpty()) {
            m_failed = step;
            shot(QStringLiteral("failed"));
        }
        return holds;
    }

    // A picture of the window in the folder the tool names, outside every timed span.
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("ONDIVO_TOUR_SHOTS");
        if (!folder.isEmpty())
            m_window->grabWindow().save(
                QStringLiteral("%1/%2-%3.png").arg(folder).arg(++m_shots, 2, 10, QChar(u'0')).arg(name));
    }

    QList<QQuickItem *> items(QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> found;
        QList<QQuickItem *> pending { under ? under : m_window->contentItem() };
        QSet<QQuickItem *> seen;
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (!next || seen.contains(next))
                continue;
            seen.insert(next);
            found.append(next);
            pending.append(next->childItems());
        }
        return found;
    }

    QQuickItem *find(const QString &objectName, QQuickItem *under) const
    {
        for (QQuickItem *item : items(under)) {
            if (item->objectName() == objectName)
                return item;
        }
        return nullptr;
    }

    QQuickItem *shown(const QString &objectName, QQuickItem *under = nullptr) const
    {
        if (!m_window->contentItem())
            return nullptr;
        for (QQuickItem *item : items(under)) {
            if (item->objectName() == objectName && isShown(item))
                return item;
        }
        return nullptr;
    }

    QList<QQuickItem *> shownWithPrefix(const QString &prefix, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : items(under)) {
            if (item->objectName().startsWith(prefix) && isShown(item))
                found.append(item);
        }
        return found;
    }

    // The first item on screen whose name starts with `prefix` and that shows `wanted` as a text
    // (its own or one of its items') or carries it as its title or name.
    QQuickItem *withText(const QString &prefix, const QString &wanted, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *candidate : shownWithPrefix(prefix, under)) {
            for (QQuickItem *item : items(candidate)) {
                if (item->property("text").toString() == wanted || item->property("name").toString() == wanted
                    || item->property("title").toString() == wanted)
                    return candidate;
            }
        }
        return nullptr;
    }

    // The content of the open sheet of that name; null while it is closed.
    QQuickItem *openPopup(const QString &objectName) const
    {
        for (QQuickItem *item : items()) {
            for (QObject *child : item->children()) {
                if (child->objectName() == objectName && child->property("opened").toBool())
                    return child->property("contentItem").value<QQuickItem *>();
            }
        }
        return nullptr;
    }

    QQuickWindow *const m_window;
    // A condition is asked on the main thread after a frame's animations (pending), the frame's
    // synchronization takes it (armed), and its swap is the time; the render thread touches only
    // the atomics.
    struct Watch
    {
        std::function<bool()> condition;
        std::atomic<bool> pending = false;
        std::atomic<bool> armed = false;
        std::atomic<qint64> shownAt = -1;
    };
    std::array<Watch, 6> m_watches;
    std::atomic<qint64> m_firstFrame = -1;
    std::atomic<int> m_frameWidth = 0;
    QString m_failed;
    int m_shots = 0;
};

// Watches the events of the application until the program's window gets its first one, before
// anything of it is drawn; then hands the window to the probe.
class WindowCatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (window && !m_probe) {
            m_probe = new Probe(window);
            QCoreApplication::instance()->removeEventFilter(this);
            const bool wholeTour = qgetenv("ONDIVO_TOUR_PROBE") == "tour";
            QMetaObject::invokeMethod(
                m_probe, [probe = m_probe, wholeTour] { probe->run(wholeTour); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Probe *m_probe = nullptr;
};

void installProbe()
{
    if (qEnvironmentVariableIsEmpty("ONDIVO_TOUR_PROBE")
        || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QCoreApplication::instance()->installEventFilter(new WindowCatcher);
}

}

Q_COREAPP_STARTUP_FUNCTION(installProbe)
