// Usage: library_screen [folder [search|films]]
//
// The search tab and the films tab on real stores of a large portal's size: 100,000 channels,
// 1,000,000 programmes, 100,000 films and 100,000 series. Channels and guide live in a folder of
// the tool's own (a temporary one unless given; a given folder that already holds them is used as
// it is); the library is filled anew on every run, since its poster addresses name the port of
// the loopback server that serves them, on a thread of its own as a real server would. One
// category holds 10,000 films. Run under a display (Xvfb) at 1920x1080. Measures
//   - a query set in the search field to its results painted, from the moment the search starts
//     after its 0.3 s pause, and in all, for broad and rare queries,
//   - a category of 10,000 films chosen to its cards shown (a page holds its first 300) and to
//     the first and all posters on screen painted, counted with the 0.15 s pause, six times with
//     the pictures forgotten in between; for the first choice the timeline in between (store
//     read, rows, cards made, poster requests at the server, pictures in their cards, frames
//     with their synchronisation, the events that kept the main thread busy) and the time one
//     poster takes to decode,
//   - the frame times while scrolling its grid to the end and back (median, 95th percentile),
//   - the picture requests made on the way (each poster once is the goal),
//   - the resident memory at its peak, against before the tabs were made.

#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Library/PersistedVODRepository.h"
#include "UI/App/ProfileSession.h"
#include "UI/Library/CategorySplitModel.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Search/SearchModel.h"
#include "UI/Shared/CachedImage.h"
#include "UI/Shared/ImageLoader.h"
#include "UI/Shared/ImageResponseCache.h"
#include "bench/data/StoreRecords.h"
#include "bench/ui/BenchSession.h"
#include "bench/ui/ScreenMeter.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TaskWaiting.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace ScreenMeter;

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("{8d1f3b5a-7c9e-4a2b-9d4f-6e8a0c2e4b61}"));
constexpr qsizetype kChannels = 100'000;
constexpr qint64 kProgrammes = 1'000'000;
constexpr qint64 kItems = 100'000;
// Every tenth film, 10,000 in all, is in this category; each of them has a poster.
const QString kLargeCategory = QStringLiteral("Kategorie Gross");
constexpr qint64 kLargeCategorySize = kItems / 10;
constexpr int kRounds = 5;
// Choices of the large category, each with its posters loaded anew.
constexpr int kChoiceRounds = 6;
constexpr double kStep = 120;

// A portrait poster as sources send them; a few different ones, so that not every picture
// decodes from the same bytes.
QList<QByteArray> posters()
{
    QList<QByteArray> made;
    for (int i = 0; i < 16; ++i) {
        QImage image(300, 450, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 22, 160, 200));
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 40));
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpg", 85);
        made.append(bytes);
    }
    return made;
}

// The moments of one category choice on one clock that starts at the choice, stamped by whichever
// thread sees them (the main thread, the render thread, the poster server's thread): where the
// time from the choice to the first poster goes.
class Timeline
{
public:
    void start()
    {
        QMutexLocker locker(&m_mutex);
        m_start = now();
        m_marks.clear();
        m_frames.clear();
        m_requests.clear();
        m_pictures.clear();
        m_busy.clear();
        m_spent.clear();
        m_running = true;
    }

    void stop()
    {
        QMutexLocker locker(&m_mutex);
        m_running = false;
    }

    bool isRunning() const
    {
        QMutexLocker locker(&m_mutex);
        return m_running;
    }

    // The first time only.
    void mark(const QString &what)
    {
        QMutexLocker locker(&m_mutex);
        if (!m_running)
            return;
        for (const auto &[name, at] : m_marks) {
            if (name == what)
                return;
        }
        m_marks.emplace_back(what, since());
    }

    void syncStarted()
    {
        QMutexLocker locker(&m_mutex);
        if (m_running)
            m_frames.push_back({ since(), -1, -1 });
    }

    void syncEnded()
    {
        QMutexLocker locker(&m_mutex);
        if (m_running && !m_frames.empty())
            m_frames.back().syncEnd = since();
    }

    void swapped()
    {
        QMutexLocker locker(&m_mutex);
        if (m_running && !m_frames.empty() && m_frames.back().swap < 0)
            m_frames.back().swap = since();
    }

    // One event on the main thread that took long: while it ran, no reply, picture or frame could
    // be taken in.
    void busy(double from, double to, const QString &what)
    {
        QMutexLocker locker(&m_mutex);
        if (m_running && to - from >= kLongBusy)
            m_busy.push_back({ from, to, what });
    }

    // Every event on the main thread, summed by the class of its receiver.
    void handled(const char *receiverClass, double milliseconds)
    {
        QMutexLocker locker(&m_mutex);
        if (!m_running)
            return;
        Spent &spent = m_spent[QByteArray(receiverClass)];
        ++spent.events;
        spent.milliseconds += milliseconds;
    }

    double elapsed() const
    {
        QMutexLocker locker(&m_mutex);
        return since();
    }

    void requested(const QString &path)
    {
        QMutexLocker locker(&m_mutex);
        if (m_running)
            m_requests.emplace_back(path, since());
    }

    void pictureSet(const QString &path)
    {
        QMutexLocker locker(&m_mutex);
        if (m_running && !m_pictures.contains(path))
            m_pictures.insert(path, since());
    }

    // The swap of the first frame whose synchronisation began after the moment: the frame that
    // shows what happened then.
    double shownAt(double at) const
    {
        for (const Frame &frame : m_frames) {
            if (frame.syncStart >= at && frame.swap >= 0)
                return frame.swap;
        }
        return -1;
    }

    std::optional<double> markAt(const QString &what) const
    {
        QMutexLocker locker(&m_mutex);
        for (const auto &[name, at] : m_marks) {
            if (name == what)
                return at;
        }
        return std::nullopt;
    }

    // When the first and the last of those pictures came into their cards; -1 for none.
    std::pair<double, double> picturesOf(const QSet<QString> &paths) const
    {
        QMutexLocker locker(&m_mutex);
        double first = -1;
        double last = -1;
        for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
            if (!paths.contains(it.key()))
                continue;
            first = first < 0 ? it.value() : std::min(first, it.value());
            last = std::max(last, it.value());
        }
        return { first, last };
    }

    // What happened, in time order, with the frames in between; `visible` are the poster
    // addresses (paths) of the cards on screen at the end.
    void print(const QSet<QString> &visible) const
    {
        QMutexLocker locker(&m_mutex);
        std::vector<std::pair<QString, double>> lines = m_marks;
        double firstVisibleRequest = -1;
        double lastVisibleRequest = -1;
        int requestsUntilAllVisible = 0;
        int visibleRequested = 0;
        for (const auto &[path, at] : m_requests) {
            if (visibleRequested < visible.size())
                ++requestsUntilAllVisible;
            if (!visible.contains(path))
                continue;
            ++visibleRequested;
            if (firstVisibleRequest < 0)
                firstVisibleRequest = at;
            lastVisibleRequest = at;
        }
        if (!m_requests.empty())
            lines.emplace_back(QStringLiteral("first poster request at the server"), m_requests.front().second);
        if (firstVisibleRequest >= 0)
            lines.emplace_back(QStringLiteral("first request of a card on screen"), firstVisibleRequest);
        if (lastVisibleRequest >= 0) {
            lines.emplace_back(QStringLiteral("last request of a card on screen (%1 of %2 requests made by then)")
                                   .arg(requestsUntilAllVisible)
                                   .arg(m_requests.size()),
                lastVisibleRequest);
        }
        double firstPicture = -1;
        double lastVisiblePicture = -1;
        for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
            if (firstPicture < 0 || it.value() < firstPicture)
                firstPicture = it.value();
            if (visible.contains(it.key()))
                lastVisiblePicture = std::max(lastVisiblePicture, it.value());
        }
        if (firstPicture >= 0)
            lines.emplace_back(QStringLiteral("first picture in its card"), firstPicture);
        if (lastVisiblePicture >= 0)
            lines.emplace_back(QStringLiteral("last picture of a card on screen"), lastVisiblePicture);
        double busyInAll = 0;
        for (const Busy &busy : m_busy) {
            lines.emplace_back(QStringLiteral("main thread busy without a break for %1 ms (%2)")
                                   .arg(busy.to - busy.from, 0, 'f', 1)
                                   .arg(busy.what),
                busy.from);
            busyInAll += busy.to - busy.from;
        }
        std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        std::printf("  timeline of the choice (ms from the choice; frames: synchronisation start +its length, "
                    "swap; main thread busy %.0f ms in stretches of %.0f ms or more):\n",
            busyInAll, kLongBusy);
        size_t frame = 0;
        const auto framesUntil = [&](double at) {
            for (; frame < m_frames.size() && m_frames[frame].syncStart <= at; ++frame) {
                const Frame &f = m_frames[frame];
                std::printf("    %7.1f   frame: sync +%.1f, swapped at %.1f\n", f.syncStart,
                    f.syncEnd >= 0 ? f.syncEnd - f.syncStart : -1.0, f.swap);
            }
        };
        for (const auto &[what, at] : lines) {
            framesUntil(at);
            std::printf("    %7.1f   %s\n", at, qPrintable(what));
        }
        framesUntil(1e12);
        std::vector<std::pair<QByteArray, Spent>> spent(m_spent.cbegin(), m_spent.cend());
        std::sort(spent.begin(), spent.end(),
            [](const auto &a, const auto &b) { return a.second.milliseconds > b.second.milliseconds; });
        std::printf("  the main thread's events by receiver, most time first:\n");
        for (size_t i = 0; i < std::min<size_t>(spent.size(), 8); ++i) {
            std::printf("    %7.1f ms in %5d events for a %s\n", spent[i].second.milliseconds, spent[i].second.events,
                spent[i].first.constData());
        }
        std::fflush(stdout);
    }

private:
    struct Frame
    {
        double syncStart;
        double syncEnd;
        double swap;
    };

    struct Busy
    {
        double from;
        double to;
        QString what;
    };

    struct Spent
    {
        int events = 0;
        double milliseconds = 0;
    };

    static constexpr double kLongBusy = 4;

    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    double since() const { return double(now() - m_start) / 1e6; }

    mutable QMutex m_mutex;
    qint64 m_start = 0;
    bool m_running = false;
    std::vector<std::pair<QString, double>> m_marks;
    std::vector<Frame> m_frames;
    std::vector<std::pair<QString, double>> m_requests;
    QHash<QString, double> m_pictures;
    std::vector<Busy> m_busy;
    std::map<QByteArray, Spent> m_spent;
};

Timeline timeline;

// The library store as the session reads it, with the reads of a group's items on the timeline.
class TimedVODRepository : public VODRepository
{
public:
    explicit TimedVODRepository(std::shared_ptr<VODRepository> store)
        : m_store(std::move(store))
    { }

    QCoro::Task<> importItems(QUuid profileID, VODKind kind, Stream<VODItem> items) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_await store->importItems(profileID, kind, std::move(items));
    }
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID, VODKind kind) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->groups(profileID, kind);
    }
    QCoro::Task<QList<VODItem>> itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit) override
    {
        timeline.mark(QStringLiteral("store read of the group's items started (the pause is over)"));
        const std::shared_ptr<VODRepository> store = m_store;
        QList<VODItem> items = co_await store->itemsInGroup(profileID, kind, std::move(groupName), limit);
        timeline.mark(QStringLiteral("store read done, back on the main thread"));
        co_return items;
    }
    QCoro::Task<> deleteAll(QUuid profileID) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_await store->deleteAll(profileID);
    }
    QCoro::Task<QList<VODItem>> searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->searchItems(profileID, kind, std::move(query), limit);
    }
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID, VODKind kind) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->lastUpdated(profileID, kind);
    }
    QCoro::Task<std::optional<VODItem>> item(QUuid profileID, VODKind kind, qint64 sourceID) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->item(profileID, kind, sourceID);
    }
    QCoro::Task<QList<VODItem>> recentlyAdded(QUuid profileID, VODKind kind, qint64 limit) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->recentlyAdded(profileID, kind, limit);
    }

private:
    const std::shared_ptr<VODRepository> m_store;
};

// The loopback server on a thread of its own, answering every path with a poster.
class PosterServer
{
public:
    PosterServer()
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this, bodies = posters()] {
                m_server = new LoopbackHttpServer;
                m_server->setFallback([bodies](const LoopbackHttpServer::Request &request) {
                    timeline.requested(request.path);
                    LoopbackHttpServer::Response response;
                    response.headers = { { "Content-Type", "image/jpeg" } };
                    response.body = bodies.at(int(qHash(request.path) % quint64(bodies.size())));
                    return response;
                });
                m_server->listen();
            },
            Qt::BlockingQueuedConnection);
    }

    ~PosterServer()
    {
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString address(const QString &path) const { return m_server->address(path); }

    // Requests per path so far.
    QHash<QString, int> requests() const
    {
        QHash<QString, int> counted;
        QMetaObject::invokeMethod(
            const_cast<QObject *>(&m_home),
            [&] {
                for (const LoopbackHttpServer::Request &request : m_server->requests())
                    ++counted[request.path];
            },
            Qt::BlockingQueuedConnection);
        return counted;
    }

private:
    QThread m_thread;
    QObject m_home;
    LoopbackHttpServer *m_server = nullptr;
};

Stream<VODItem> films(const PosterServer &server, VODKind kind, Instant now)
{
    const QString folder = kind == VODKind::series ? QStringLiteral("/series/") : QStringLiteral("/movie/");
    return Stream<VODItem>::lazy([&server, folder, kind, now, next = qint64(0)]() mutable -> std::optional<VODItem> {
        if (next == kItems)
            return std::nullopt;
        const qint64 index = next++;
        VODItem item = StoreRecords::movie(index, now, kind);
        if (kind == VODKind::movie && index % 10 == 1)
            item.groupName = kLargeCategory;
        if (item.posterURL)
            item.posterURL = Url::parse(server.address(folder + QString::number(index) + QStringLiteral(".jpg")));
        return item;
    });
}

// The first picture in the item's tree.
CachedImage *pictureIn(QQuickItem *item)
{
    if (auto *image = qobject_cast<CachedImage *>(item))
        return image;
    for (QQuickItem *child : item->childItems()) {
        if (CachedImage *image = pictureIn(child))
            return image;
    }
    return nullptr;
}

// The cards of the grid within its viewport, and how many of them show their poster.
std::pair<int, int> postersOnScreen(QQuickItem *grid)
{
    const double top = grid->property("contentY").toDouble();
    const double bottom = top + grid->height();
    int shown = 0;
    int painted = 0;
    for (QQuickItem *cell : grid->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (!cell->isVisible() || cell->y() + cell->height() <= top || cell->y() >= bottom)
            continue;
        CachedImage *image = pictureIn(cell);
        if (!image)
            continue;
        ++shown;
        painted += image->hasImage() ? 1 : 0;
    }
    return { shown, painted };
}

// Times every event that the main thread's loop hands out (not the events sent while one is
// handled), and puts the long ones on the timeline with their kind and receiver.
class TimedApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        ++m_depth;
        const double from = timeline.elapsed();
        const QEvent::Type type = event->type();
        const char *receiverClass = receiver->metaObject()->className();
        const bool handled = QGuiApplication::notify(receiver, event);
        const double to = timeline.elapsed();
        --m_depth;
        timeline.handled(receiverClass, to - from);
        if (to - from >= 4)
            timeline.busy(
                from, to, QStringLiteral("event %1 for a %2").arg(int(type)).arg(QLatin1String(receiverClass)));
        return handled;
    }

private:
    int m_depth = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // The pictures' stored answers go to a folder of this run, not the user's cache.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    TimedApplication application(argc, argv);
    countObjects();
    const QStringList arguments = QCoreApplication::arguments();
    const QString part = arguments.size() > 2 ? arguments[2] : QString();
    PosterServer server;
    QTemporaryDir temporary;
    QTemporaryDir library;
    const std::shared_ptr<Clock> clock = Clock::system();
    const BenchStores stores = BenchStores::open(QStringLiteral("library-screen"), temporary, library.path(), clock);
    std::fprintf(stderr, "filling the stores …\n");
    if (!stores.filled) {
        awaitTask(stores.catalog->importChannels(kProfile, FakeStreams::of(StoreRecords::channels(kChannels))));
        awaitTask(stores.epg->importProgrammes(kProfile, StoreRecords::programmes(kProgrammes, clock->now())));
        stores.markFilled();
    }
    awaitTask(stores.vod->importItems(kProfile, VODKind::movie, films(server, VODKind::movie, clock->now())));
    awaitTask(stores.vod->importItems(kProfile, VODKind::series, films(server, VODKind::series, clock->now())));

    BenchSession bench(Profile { kProfile, QStringLiteral("Zuhause"), ProfileKind::xtream, {} }, stores.catalog,
        stores.epg, std::make_shared<TimedVODRepository>(stores.vod));
    bench.start();
    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/"));
    FramedWindow window(1920, 1080);
    waitFor([] { return false; }, 300);
    resetPeak();
    const qint64 before = residentKilobytes("VmRSS:");

    // The search tab: each query several times, from the idle page.
    if (part.isEmpty() || part == QStringLiteral("search")) {
        SearchModel *search = bench.session()->search();
        QQuickItem *view = window.show(qml, "import QtQuick\nimport Ondivo.Search\nSearchView {}\n", bench.searchTab());
        if (!view)
            return 1;
        auto *results = findItem(view, QStringLiteral("results"));
        waitFor([] { return false; }, 1000);
        QElapsedTimer searchStarted;
        QObject::connect(search, &SearchModel::stateChanged, view, [&] {
            if (search->state() == SearchModel::State::searching)
                searchStarted.start();
        });
        const struct
        {
            const char *what;
            QString query;
        } queries[] = {
            { "broad, channels and programmes", QStringLiteral("zurich") },
            { "broad, films and series", QStringLiteral("ruckkehr") },
            { "rare, one of each near the end", QStringLiteral("99998") },
        };
        for (const auto &query : queries) {
            std::vector<double> afterPause;
            std::vector<double> inAll;
            for (int round = 0; round < kRounds; ++round) {
                window.measure(
                    view, [&] { search->setQuery(QString()); }, [&] { return !results->isVisible(); });
                waitFor([] { return false; }, 200);
                searchStarted.invalidate();
                const double all = window.measure(
                    view, [&] { search->setQuery(query.query); },
                    [&] {
                        return searchStarted.isValid() && search->state() == SearchModel::State::done
                            && results->isVisible();
                    });
                inAll.push_back(all);
                afterPause.push_back(searchStarted.isValid() ? milliseconds(searchStarted) : -1);
            }
            std::printf("search \"%s\" (%s): results painted %.1f ms after the search started (median; slowest %.1f), "
                        "%.1f ms after the query was set; %lld channels, %lld films, %lld series, %lld programmes\n",
                qPrintable(query.query), query.what, percentile(afterPause, 0.5),
                *std::max_element(afterPause.begin(), afterPause.end()), percentile(inAll, 0.5),
                qlonglong(search->results().channels.size()), qlonglong(search->results().movies.size()),
                qlonglong(search->results().series.size()), qlonglong(search->results().programmes.size()));
            std::fflush(stdout);
        }
        delete view;
    }
    if (part == QStringLiteral("search"))
        return 0;

    // The films tab, then the large category.
    QQuickItem *view = window.show(qml, "import QtQuick\nimport Ondivo.Library\nVODBrowseView {}\n", bench.moviesTab());
    if (!view)
        return 1;
    VODCatalogModel *films = bench.session()->movies();
    auto *split = findItem(view, QStringLiteral("categorySplit"));
    auto *grid = findItem(view, QStringLiteral("posterGrid"));
    auto *choice = split->property("model").value<CategorySplitModel *>();
    waitFor([&] { return films->phaseCase() == LoadPhase::Case::ready && grid->property("count").toInt() > 0; }, 60000);
    waitFor([] { return false; }, 2000);
    QHash<QString, int> requestsBefore;
    const QString firstGroup = choice->selectedName();
    // A category page shows its first items only.
    const int shownCards = int(std::min(kLargeCategorySize, VODCatalogModel::groupItemLimit));
    // The category shown before has no item in common with the large one.
    const QString firstBefore = choice->items()->count() > 0 ? choice->items()->rows().first().id : QString();
    const auto largeCategoryShown = [&] {
        return choice->items()->count() == shownCards && choice->items()->rows().first().id != firstBefore
            && postersOnScreen(grid).first > 0;
    };
    // The timeline's hooks: frames, the rows of the list model, the cards as the grid makes them
    // and their pictures as they arrive.
    QQuickWindow *quickWindow = window.window();
    QObject::connect(
        quickWindow, &QQuickWindow::beforeSynchronizing, quickWindow, [] { timeline.syncStarted(); },
        Qt::DirectConnection);
    QObject::connect(
        quickWindow, &QQuickWindow::afterSynchronizing, quickWindow, [] { timeline.syncEnded(); },
        Qt::DirectConnection);
    QObject::connect(
        quickWindow, &QQuickWindow::frameSwapped, quickWindow, [] { timeline.swapped(); }, Qt::DirectConnection);
    // The grid handles a reset of its model before this tool hears of it, by making the cards on
    // screen there and then.
    QObject::connect(choice->items(), &QAbstractItemModel::modelAboutToBeReset, view,
        [] { timeline.mark(QStringLiteral("the group's rows go into the list model")); });
    QObject::connect(choice->items(), &QAbstractItemModel::modelReset, view,
        [] { timeline.mark(QStringLiteral("the grid has made the cards on screen")); });
    QQuickItem *cells = grid->property("contentItem").value<QQuickItem *>();
    // The cards of the group shown before are no news.
    QSet<QQuickItem *> cellsSeen;
    for (QQuickItem *cell : cells->childItems())
        cellsSeen.insert(cell);
    const auto followCells = [&] {
        for (QQuickItem *cell : cells->childItems()) {
            if (cellsSeen.contains(cell))
                continue;
            cellsSeen.insert(cell);
            CachedImage *image = pictureIn(cell);
            if (!image)
                continue;
            timeline.mark(QStringLiteral("first card made"));
            const auto seen = [image] {
                if (image->hasImage())
                    timeline.pictureSet(QUrl(image->url()).path());
            };
            seen();
            QObject::connect(image, &CachedImage::imageChanged, image, seen);
        }
    };
    QObject::connect(cells, &QQuickItem::childrenChanged, view, [&] {
        if (timeline.isRunning())
            followCells();
    });
    const auto visiblePaths = [&] {
        QSet<QString> paths;
        const double top = grid->property("contentY").toDouble();
        const double bottom = top + grid->height();
        for (QQuickItem *cell : cells->childItems()) {
            if (!cell->isVisible() || cell->y() + cell->height() <= top || cell->y() >= bottom)
                continue;
            if (CachedImage *image = pictureIn(cell))
                paths.insert(QUrl(image->url()).path());
        }
        return paths;
    };

    // From the choice on one clock: the cards of the large category shown, the first poster on
    // screen painted, every poster on screen painted, each with the frame that showed it. Each
    // round starts from the category shown before with the pictures forgotten, memory and disk,
    // so that every round loads its posters anew; the first round is the first time the page
    // shows these titles, the later ones find the program warmed up.
    std::vector<double> cardsRounds;
    std::vector<double> firstRounds;
    std::vector<double> allRounds;
    for (int round = 0; round < kChoiceRounds; ++round) {
        if (round > 0) {
            onLoop(view, [&] { choice->setSelectedID(firstGroup); });
            waitFor(
                [&] {
                    const auto [shown, painted] = postersOnScreen(grid);
                    return choice->items()->count() > 0 && choice->items()->rows().first().id == firstBefore
                        && shown > 0 && painted == shown;
                },
                30000);
            waitFor([] { return false; }, 500);
            awaitTask(ImageLoader::shared().clear());
            waitFor([] { return false; }, 500);
        }
        cellsSeen.clear();
        for (QQuickItem *cell : cells->childItems())
            cellsSeen.insert(cell);
        requestsBefore = server.requests();
        double cardsAt = -1;
        double firstAt = -1;
        double allAt = -1;
        QElapsedTimer sinceChoice;
        window.measure(
            view,
            [&] {
                timeline.start();
                sinceChoice.start();
                choice->setSelectedID(kLargeCategory);
            },
            [&] {
                if (cardsAt < 0 && largeCategoryShown()) {
                    cardsAt = milliseconds(sinceChoice);
                    timeline.mark(QStringLiteral("the group's cards in the grid"));
                }
                if (cardsAt < 0)
                    return false;
                const auto [shown, painted] = postersOnScreen(grid);
                if (firstAt < 0 && painted > 0) {
                    firstAt = milliseconds(sinceChoice);
                    timeline.mark(QStringLiteral("a card on screen holds its picture"));
                }
                if (allAt < 0 && shown > 0 && painted == shown) {
                    allAt = milliseconds(sinceChoice);
                    timeline.mark(QStringLiteral("every card on screen holds its picture"));
                }
                return allAt >= 0;
            });
        window.waitForFrame();
        window.waitForFrame();
        timeline.stop();
        // The moments the tool saw between events, made exact where a mark holds them: the reset
        // that made the cards, the pictures as they came into the cards on screen.
        const QSet<QString> onScreen = visiblePaths();
        const auto [firstPicture, lastPicture] = timeline.picturesOf(onScreen);
        const double cardsShown = timeline.shownAt(std::min(
            cardsAt, timeline.markAt(QStringLiteral("the grid has made the cards on screen")).value_or(cardsAt)));
        const double firstPoster = timeline.shownAt(firstPicture >= 0 ? std::min(firstAt, firstPicture) : firstAt);
        const double allPosters = timeline.shownAt(lastPicture >= 0 ? std::min(allAt, lastPicture) : allAt);
        std::printf("round %d: category of %lld films chosen (%d cards shown, a page's limit; from the choice, the "
                    "150 ms pause included): cards painted after %.1f ms, the first poster after %.1f ms, all %d "
                    "posters on screen after %.1f ms; after the pause: %.1f, %.1f, %.1f ms\n",
            round + 1, qlonglong(kLargeCategorySize), shownCards, cardsShown, firstPoster, postersOnScreen(grid).first,
            allPosters, cardsShown - 150, firstPoster - 150, allPosters - 150);
        if (round == 0) {
            timeline.print(onScreen);
        } else {
            cardsRounds.push_back(cardsShown);
            firstRounds.push_back(firstPoster);
            allRounds.push_back(allPosters);
        }
        std::fflush(stdout);
    }
    std::printf("rounds 2 to %d, medians from the choice: cards painted after %.1f ms, the first poster after %.1f "
                "ms, all posters on screen after %.1f ms\n",
        kChoiceRounds, percentile(cardsRounds, 0.5), percentile(firstRounds, 0.5), percentile(allRounds, 0.5));
    {
        const QList<QByteArray> bodies = posters();
        std::vector<double> decoding;
        for (int round = 0; round < 5; ++round) {
            for (const QByteArray &body : bodies) {
                QElapsedTimer timer;
                timer.start();
                const QImage decoded = ImageLoader::decode(body, 500);
                decoding.push_back(milliseconds(timer));
                Q_UNUSED(decoded);
            }
        }
        std::printf("  one poster decoded at 500 pixels: median %.2f ms, slowest %.2f ms\n", percentile(decoding, 0.5),
            *std::max_element(decoding.begin(), decoding.end()));
        QTemporaryDir stored;
        ImageResponseCache answers(stored.path(), ImageLoader::kResponseMemoryBytes, ImageLoader::kResponseDiskBytes);
        std::vector<double> storing;
        for (int i = 0; i < bodies.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            answers.store(QStringLiteral("http://127.0.0.1/poster/%1.jpg").arg(i), bodies.at(i));
            storing.push_back(milliseconds(timer));
        }
        std::printf("  one poster's body stored on disk: median %.2f ms, slowest %.2f ms\n", percentile(storing, 0.5),
            *std::max_element(storing.begin(), storing.end()));
    }
    std::fflush(stdout);

    onLoop(grid, [&] { grid->setProperty("contentY", topOf(grid)); });
    window.waitForFrame();
    const qint64 objectsBefore = liveObjects();
    qint64 mostObjects = 0;
    const auto follow = [&](int steps, double y) {
        mostObjects = std::max(mostObjects, liveObjects() - objectsBefore);
        if (steps % 500 == 0) {
            std::printf("  at %.0f of %.0f: objects %+lld, resident %+lld kB\n", y,
                grid->property("contentHeight").toDouble(), qlonglong(liveObjects() - objectsBefore),
                residentKilobytes("VmRSS:") - before);
            std::fflush(stdout);
        }
    };
    scrollTo(window, grid, bottomOf(grid), kStep, follow);
    const std::vector<double> down = window.frameTimes();
    scrollTo(window, grid, topOf(grid), kStep, follow);
    waitFor([] { return false; }, 3000);
    std::printf("frames scrolling the grid to the end: %zu, median %.2f ms, 95th percentile %.2f ms; "
                "to the end and back: %zu, median %.2f ms, 95th percentile %.2f ms; objects at most %+lld\n",
        down.size(), percentile(down, 0.5), percentile(down, 0.95), window.frameTimes().size(),
        percentile(window.frameTimes(), 0.5), percentile(window.frameTimes(), 0.95), qlonglong(mostObjects));

    const std::vector<double> unchanged = window.unchangedFrames(120);
    std::printf("frames of the grid drawn again unchanged: median %.2f ms, 95th percentile %.2f ms\n",
        percentile(unchanged, 0.5), percentile(unchanged, 0.95));

    // Requests for the large category's posters since it was chosen.
    const QHash<QString, int> requestsAfter = server.requests();
    int requests = 0;
    int posterCount = 0;
    int most = 0;
    for (auto it = requestsAfter.cbegin(); it != requestsAfter.cend(); ++it) {
        const int made = it.value() - requestsBefore.value(it.key());
        const qint64 index = it.key().section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toLongLong();
        if (made <= 0 || !it.key().startsWith(QStringLiteral("/movie/")) || index % 10 != 1)
            continue;
        requests += made;
        ++posterCount;
        most = std::max(most, made);
    }
    std::printf("poster requests scrolling to the end and back: %d for %d posters (of %d shown), at most %d for one\n",
        requests, posterCount, shownCards, most);
    std::printf("resident memory before the tabs %lld kB; now %+lld kB, peak %+lld kB\n", before,
        residentKilobytes("VmRSS:") - before, residentKilobytes("VmHWM:") - before);
    delete view;
    return 0;
}
