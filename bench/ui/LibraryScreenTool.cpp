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
//     the first and all posters on screen painted, counted with the 0.15 s pause,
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
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
    // The pictures' stored answers go to a folder of this run, not the user's cache.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QGuiApplication application(argc, argv);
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
        stores.epg, stores.vod);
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
    const QHash<QString, int> requestsBefore = server.requests();
    // A category page shows its first items only.
    const int shownCards = int(std::min(kLargeCategorySize, VODCatalogModel::groupItemLimit));
    // The category shown before has no item in common with the large one.
    const QString firstBefore = choice->items()->count() > 0 ? choice->items()->rows().first().id : QString();
    const auto largeCategoryShown = [&] {
        return choice->items()->count() == shownCards && choice->items()->rows().first().id != firstBefore
            && postersOnScreen(grid).first > 0;
    };
    const double cardsShown = window.measure(
        view, [&] { choice->setSelectedID(kLargeCategory); }, largeCategoryShown);
    const double firstPoster = window.measure(
        view, [] {}, [&] { return postersOnScreen(grid).second > 0; });
    const double allPosters = window.measure(
        view, [] {},
        [&] {
            const auto [shown, painted] = postersOnScreen(grid);
            return shown > 0 && painted == shown;
        });
    std::printf("category of %lld films chosen (%d cards shown, a page's limit; from the choice, the 150 ms pause "
                "included): cards "
                "painted after %.1f ms, the first poster after %.1f ms, all %d posters on screen after %.1f ms\n",
        qlonglong(kLargeCategorySize), shownCards, cardsShown, cardsShown + firstPoster, postersOnScreen(grid).first,
        cardsShown + firstPoster + allPosters);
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
