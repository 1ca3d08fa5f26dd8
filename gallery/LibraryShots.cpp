/*
 * Builds the gallery's pictures of the film and series library and of the search tab, from made-up
 * data and without a real provider. For each shot, libraryShots() pairs a page function, which
 * fills fake repositories and hands its models to the screen as named properties, with a function
 * that brings the shown screen into the wanted state. The library pages put their models together
 * by hand in libraryRig(), while the search page takes them from a whole session made by a
 * factory. Models, sessions and factories hang on the fixtures' keeper, so they outlive the
 * functions that create them. Time comes from the fixtures' clock, which has to be moved by hand
 * where a model waits for it.
 */
#include "Data/UserData/UserDefaults.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "TV/Composition/SessionFactory.h"
#include "UI/App/ProfileSession.h"
#include "UI/Library/CategorySplitModel.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Search/SearchModel.h"
#include "UI/Settings/SettingsModel.h"
#include "gallery/GalleryShots.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/FakeVODProvider.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/OfflineHTTPClient.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimeZone>

namespace {

// Items, credentials, watch progress and the parental lock are all filed under this id, and the
// models get a profile with the same one. A record saved under another id would not belong to the
// profile on the page.
const QUuid kLibraryProfile = QUuid::fromString(QStringLiteral("8c4d2e1f-6a5b-4c3d-9e8f-7a6b5c4d3e2f"));
// Written to the PIN store and then given to unlock(), so both steps in libraryRig() have to use
// the same digits.
const QString kShotPIN = QStringLiteral("2468");

// Keeps a session factory as long as the gallery's fixtures, which outlive the sessions it made.
class FactoryKeeper : public QObject
{
public:
    FactoryKeeper(SessionDependencies dependencies, QObject *parent)
        : QObject(parent)
        , factory(std::move(dependencies))
    { }
    // Its sessions go first: they use what the factory hands them.
    ~FactoryKeeper() override { qDeleteAll(children()); }

    // Members are destroyed before QObject's own destructor deletes the children. Without the
    // explicit deletion in the destructor above, the sessions would still exist after this factory
    // had gone.
    SessionFactory factory;
};

// A poster served by the loopback server: a two-colour gradient with a bright disc, as artwork
// of a film might be, at the 2:3 of posters.
QString poster(GalleryFixtures &fixtures, int number)
{
    // Six pairs of top and bottom colour, built once and picked by the remainder of the number, so
    // posters 1 and 7 share their colours and differ in the place of the disc.
    static const QList<QPair<QColor, QColor>> colours = {
        { QColor(0x1F, 0x3B, 0x5C), QColor(0xFC, 0x5F, 0x39) },
        { QColor(0x23, 0x4E, 0x3A), QColor(0xE8, 0xD4, 0x8B) },
        { QColor(0x4A, 0x1F, 0x4F), QColor(0x5E, 0xB1, 0xE8) },
        { QColor(0x5C, 0x2A, 0x1F), QColor(0xF2, 0xB1, 0x3C) },
        { QColor(0x12, 0x12, 0x16), QColor(0xC9, 0x3C, 0x55) },
        { QColor(0x2E, 0x4A, 0x6B), QColor(0xA8, 0xE6, 0xCF) },
    };
    // The number alone makes the address, so a film and a series with the same id would share one
    // picture.
    const QString path = QStringLiteral("/poster/%1.png").arg(number);
    // Poster 14 takes pair 14 % 6 = 2. The number must not be negative, as the remainder would
    // then be negative too and lie outside the list.
    const auto [from, to] = colours.at(number % colours.size());
    // A new QImage has undefined pixels. The gradient below covers the whole area, which is why no
    // separate fill is needed.
    QImage image(400, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 600);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    // Alpha 70 of 255 lets the gradient shine through the disc.
    painter.setBrush(QColor(255, 255, 255, 70));
    // The remainders keep the centre between 120 and 299 across and between 200 and 339 down. With
    // a radius of 90 the disc stays inside the picture and above the dark band that starts at 470.
    // Number 1 puts it at (173, 237).
    painter.drawEllipse(QPointF(120 + (number * 53) % 180, 200 + (number * 37) % 140), 90, 90);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRect(QRectF(0, 470, 400, 130));
    // Painting has to be finished before the image is read for encoding.
    painter.end();
    QByteArray png;
    // The buffer writes straight into `png`, which becomes the body of the answer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    fixtures.server.route(path, { .body = png });
    return fixtures.server.url(path).toString();
}

// Builds one catalog entry and, unless told otherwise, serves a poster for it. A year or rating of
// std::nullopt leaves the field empty, which is how the lists below get entries with gaps.
VODItem titled(GalleryFixtures &fixtures, VODKind kind, qint64 id, const QString &group, const QString &name,
    std::optional<QString> year, std::optional<double> rating, bool withPoster = true)
{
    VODItem item = RecordBuilders::vodItem(kind, id, group, std::nullopt, name);
    item.year = std::move(year);
    item.rating = rating;
    item.containerExtension = QStringLiteral("mp4");
    // Without a poster no route is added for the item either, and the address stays as the builder
    // left it.
    if (withPoster)
        item.posterURL = Url::parse(poster(fixtures, int(id)));
    return item;
}

// Returns 32 films: 14 in "Krimi" with the ids 1 to 14, and three in each of six further groups.
// Film 1 has to stay first, because libraryRig() takes the first entry for its watch progress and
// stores the movie detail under id 1.
QList<VODItem> films(GalleryFixtures &fixtures)
{
    // The group with the varied entries: film 3 has a long title, film 4 no year, film 5 no rating
    // and film 6 no poster, so one picture shows how the tiles cope with each gap.
    const QString krimi = QStringLiteral("Krimi");
    QList<VODItem> items = {
        titled(fixtures, VODKind::movie, 1, krimi, QStringLiteral("Der Fall Bodensee"), QStringLiteral("2019"), 7.5),
        titled(fixtures, VODKind::movie, 2, krimi, QStringLiteral("Nachtzug nach Chur"), QStringLiteral("2021"), 6.8),
        titled(fixtures, VODKind::movie, 3, krimi, QStringLiteral("Das Schweigen der Alpen – Teil zwei der Reihe"),
            QStringLiteral("2017"), 8),
        titled(fixtures, VODKind::movie, 4, krimi, QStringLiteral("Zürich Noir"), std::nullopt, 7.1),
        titled(fixtures, VODKind::movie, 5, krimi, QStringLiteral("Spuren im Schnee"), QStringLiteral("2015"),
            std::nullopt),
        titled(fixtures, VODKind::movie, 6, krimi, QStringLiteral("Ohne Bild"), QStringLiteral("2020"), 5.9, false),
        titled(fixtures, VODKind::movie, 7, krimi, QStringLiteral("Letzte Fähre"), QStringLiteral("2022"), 6.4),
        titled(fixtures, VODKind::movie, 8, krimi, QStringLiteral("Grenzgänger"), QStringLiteral("2018"), 7.9),
        titled(fixtures, VODKind::movie, 9, krimi, QStringLiteral("Der stille Zeuge"), QStringLiteral("2016"), 6.1),
        titled(fixtures, VODKind::movie, 10, krimi, QStringLiteral("Föhn"), QStringLiteral("2023"), 7.3),
        titled(fixtures, VODKind::movie, 11, krimi, QStringLiteral("Tatort Basel"), QStringLiteral("2020"), 6.6),
        titled(fixtures, VODKind::movie, 12, krimi, QStringLiteral("Bergwacht"), QStringLiteral("2014"), 5.5),
        titled(fixtures, VODKind::movie, 13, krimi, QStringLiteral("Kaltes Wasser"), QStringLiteral("2024"), 7.0),
        titled(fixtures, VODKind::movie, 14, krimi, QStringLiteral("Die Akte Rhein"), QStringLiteral("2012"), 6.2),
    };
    // Starts above the ids used so far and runs on through all groups: "Komödie" gets 20 to 22,
    // "Horror" 29 to 31 and "Neu im Programm" 35 to 37. Starting again for each group would give
    // several films the same id and poster.
    int id = 20;
    // "Horror" is spelled the same way in libraryRig(), which locks it, and in lockedGroup(),
    // which selects it. A change here has to be made there too.
    for (const QString &group : { QStringLiteral("Komödie"), QStringLiteral("Drama"), QStringLiteral("Dokumentation"),
             QStringLiteral("Horror"), QStringLiteral("Kinder & Familie"), QStringLiteral("Neu im Programm") }) {
        for (int n = 0; n < 3; ++n, ++id)
            items.append(titled(fixtures, VODKind::movie, id, group, QStringLiteral("%1 %2").arg(group).arg(n + 1),
                QStringLiteral("2020"), 6.5));
    }
    return items;
}

// The models of one library page over fakes: its catalog of the kind, the movie player over fake
// engines, the organization and the parental control with the PIN 2468 and "Horror" locked.
struct LibraryRig
{
    // The four models are plain pointers because the fixtures' keeper owns them. The rig may go
    // out of scope while the page still shows them.
    VODCatalogModel *catalog = nullptr;
    VODPlayerModel *player = nullptr;
    OrganizationModel *organization = nullptr;
    ParentalControl *parental = nullptr;
    // The same repository the player was given, so entries saved through it are the ones the
    // player's side sees.
    std::shared_ptr<FakeProgressRepository> progress;
};

// Fills the stores first, then builds the models on them, and saves the watch progress last. Films
// and series are both imported whatever the kind; `kind` only decides which of them the catalog
// model is made for.
LibraryRig libraryRig(GalleryFixtures &fixtures, VODKind kind)
{
    Profile profile;
    profile.id = kLibraryProfile;
    profile.name = QStringLiteral("Zuhause");
    auto store = std::make_shared<FakeVODRepository>(fixtures.clock);
    // Each import is awaited, so the store is complete before a model can read from it.
    awaitTask(store->importItems(kLibraryProfile, VODKind::movie, FakeStreams::of(films(fixtures))));
    // Only the first series gets details and watch progress below, which is why the detail shot
    // opens series 101.
    QList<VODItem> shows = {
        titled(fixtures, VODKind::series, 101, QStringLiteral("Krimiserien"), QStringLiteral("Der Bergdoktor"),
            QStringLiteral("2008"), 7.2),
        titled(fixtures, VODKind::series, 102, QStringLiteral("Krimiserien"), QStringLiteral("Wilder"),
            QStringLiteral("2017"), 8.1),
    };
    awaitTask(store->importItems(kLibraryProfile, VODKind::series, FakeStreams::of(shows)));
    auto credentials = std::make_shared<FakeCredentialStore>();
    credentials->saveCredentials(RecordBuilders::portal(), kLibraryProfile);

    auto provider = std::make_shared<FakeVODProvider>();
    // Details of film 1. Its 5580 seconds, 93 minutes, are the same length the watch progress at
    // the end of this function is saved with.
    MovieDetail detail;
    detail.releaseDate = QStringLiteral("2019-05-02");
    detail.durationSeconds = 5580;
    detail.rating = 7.5;
    detail.genre = QStringLiteral("Krimi, Drama");
    detail.plot = QStringLiteral("Eine Kommissarin ermittelt am Bodensee, wo ein Fischer tot aus dem Wasser gezogen "
                                 "wird. Die Spur führt über die Grenze und tief in die Geschichte des Dorfes.");
    detail.cast = QStringLiteral("Anna Muster, Beat Beispiel, Carla Probst");
    detail.director = QStringLiteral("Daniel Regie");
    // The key is the id of the film, here "Der Fall Bodensee". No other film has an entry.
    provider->movieDetails.insert(1, detail);
    SeriesDetail series;
    series.plot = QStringLiteral("Ein Arzt kehrt in sein Tiroler Heimatdorf zurück und kümmert sich um die Sorgen "
                                 "der Bergbewohner.");
    series.genre = QStringLiteral("Drama");
    series.cast = QStringLiteral("Hans Sigl, Heiko Ruprecht");
    series.releaseDate = QStringLiteral("2008-01-10");
    // Three seasons of eight episodes, enough to fill both the choice of seasons and the list
    // below it.
    for (int number : { 1, 2, 3 }) {
        Season season;
        season.number = number;
        for (int e = 1; e <= 8; ++e) {
            Episode episode;
            // Season and episode make the id, so season 2, episode 5 becomes 205. The ids stay
            // unique as long as a season has fewer than 100 episodes.
            episode.id = number * 100 + e;
            episode.seasonNumber = number;
            episode.episodeNumber = e;
            // The list holds exactly eight titles, one for each turn of the loop. More episodes
            // would need more titles, since at() does not accept an index past the end.
            episode.title = QStringLiteral("Folge %1: %2")
                                .arg(e)
                                .arg(QStringList { "Heimkehr", "Lawinengefahr", "Alte Wunden", "Der Sturz", "Vertrauen",
                                    "Fieber", "Die Entscheidung", "Abschied" }
                                         .at(e - 1));
            // Episodes 3 and 6 of each season go without a plot, so the list shows rows with and
            // without text.
            if (e % 3 != 0)
                episode.plot = QStringLiteral("Martin wird zu einem Notfall auf der Alm gerufen, während im Doktorhaus "
                                              "ein Streit ausbricht.");
            // Episode 2 lasts 2700 + 60 = 2760 seconds and episode 3 lasts 2790. The watch
            // progress below repeats these two values by hand, so they have to change together.
            episode.durationSeconds = 2700 + e * 30;
            episode.containerExtension = QStringLiteral("mkv");
            season.episodes.append(episode);
        }
        // The season is added by copy, so it must have all its episodes by now.
        series.seasons.append(season);
    }
    // The key has to match the id of the first series above.
    provider->seriesDetails.insert(101, series);

    LibraryRig rig;
    // The provider factory ignores the credentials it is handed and returns the one provider
    // prepared above, so the details put into it reach the catalog model.
    rig.catalog = new VODCatalogModel(
        kind, profile, store, credentials,
        [provider](XtreamCredentials) -> std::shared_ptr<VODProviding> { return provider; }, [] { return false; },
        fixtures.clock, {}, &fixtures.keeper);
    rig.progress = std::make_shared<FakeProgressRepository>(fixtures.clock);
    // Controller and player model are given the same engine object, so both deal with one
    // playback. Underneath are two fakes, and no real video is opened.
    auto hybrid = std::make_shared<HybridPlaybackEngine>(std::make_unique<FakePlaybackEngine>(fixtures.clock),
        std::make_unique<FakePlaybackEngine>(fixtures.clock), nullptr);
    auto controller = std::make_shared<PlaybackController>(hybrid, ReconnectPolicy::standard(), fixtures.clock, 0);
    // The function for finding a target's address gives no address for whatever target it is asked
    // about.
    rig.player = new VODPlayerModel(
        profile, credentials, rig.progress, controller, hybrid, [] { return false; }, VODPlayerModel::kCountdown,
        fixtures.clock, [](PlaybackTarget) -> QCoro::Task<std::optional<Url>> { co_return std::nullopt; },
        &fixtures.keeper);
    rig.organization = new OrganizationModel(
        profile, std::make_shared<FakeOrganizationRepository>(), std::make_shared<FakeCatalogRepository>());
    // The constructor call above names no parent, so ownership is handed over here. Otherwise
    // nothing would delete this model with the others.
    rig.organization->setParent(&fixtures.keeper);
    awaitTask(rig.organization->reload());
    auto *settings
        = new SettingsModel(std::make_shared<FakeSettingsRepository>(), fixtures.clock, 0.4, &fixtures.keeper);
    // The order matters: the PIN is stored, the control is unlocked with it, "Horror" is locked
    // while the control is open, and lockNow() closes it again. Without the last step the page
    // would start unlocked and show the group's films.
    auto pins = std::make_shared<FakePINStore>();
    pins->setPIN(kShotPIN);
    rig.parental = new ParentalControl(kLibraryProfile, settings, pins, fixtures.clock, &fixtures.keeper);
    rig.parental->unlock(kShotPIN);
    rig.parental->setLocked(true, GroupArea::movie, QStringLiteral("Horror"));
    rig.parental->lockNow();

    // The first film was stopped after 20 minutes; the second episode of the series watched.
    const VODItem first = films(fixtures).first();
    // 1200 of 5580 seconds is a good fifth of the film, so it counts as started and not as
    // watched.
    awaitTask(rig.progress->saveProgress(
        WatchProgress(*PlaybackTarget::forMovie(first), 1200, 5580, false, fixtures.clock->now()), kLibraryProfile));
    // Index 1 is episode 2, with the id 102. It is saved as finished at position 0, together with
    // its length of 2760 seconds.
    const Episode watched = series.seasons.first().episodes.at(1);
    awaitTask(rig.progress->saveProgress(
        WatchProgress(PlaybackTarget::forEpisode(watched, shows.first()), 0, 2760, true, fixtures.clock->now()),
        kLibraryProfile));
    // Index 2 is episode 3, left at 1100 of 2790 seconds, about 39 percent. The season thus shows
    // a watched, a started and several untouched episodes side by side.
    const Episode started = series.seasons.first().episodes.at(2);
    awaitTask(rig.progress->saveProgress(
        WatchProgress(PlaybackTarget::forEpisode(started, shows.first()), 1100, 2790, false, fixtures.clock->now()),
        kLibraryProfile));
    return rig;
}

// Turns the rig into the properties of the screen. The models go in as QObject pointers, and
// advance() later reads "catalog" back from the root item under this same name.
QVariantMap libraryPage(GalleryFixtures &fixtures, VODKind kind)
{
    const LibraryRig rig = libraryRig(fixtures, kind);
    return { { QStringLiteral("catalog"), QVariant::fromValue<QObject *>(rig.catalog) },
        { QStringLiteral("player"), QVariant::fromValue<QObject *>(rig.player) },
        { QStringLiteral("organization"), QVariant::fromValue<QObject *>(rig.organization) },
        { QStringLiteral("parental"), QVariant::fromValue<QObject *>(rig.parental) } };
}

// A shot calls its page function with the fixtures alone, so the kind is fixed here and in
// seriesPage().
QVariantMap moviesPage(GalleryFixtures &fixtures)
{
    return libraryPage(fixtures, VODKind::movie);
}

QVariantMap seriesPage(GalleryFixtures &fixtures)
{
    return libraryPage(fixtures, VODKind::series);
}

// Lets the manual clock of the page's models run by `seconds`, then the event loop a moment.
void advance(ScreenScene &scene, double seconds)
{
    // Works only on library pages, as the search page sets no "catalog" property. With a clock
    // that is not a ManualClock, no time is added and only the pause below remains.
    auto *catalog = scene.root()->property("catalog").value<VODCatalogModel *>();
    if (auto clock = std::dynamic_pointer_cast<ManualClock>(catalog->clock()))
        clock->advance(seconds);
    // The condition never becomes true, so this uses up its whole time limit while events go on
    // being handled. The other waits of this form are fixed pauses as well.
    ScreenScene::waitFor([] { return false; }, 150);
}

// Waits until the split is visible before its model is read, so the callers work with a page that
// is on the screen.
CategorySplitModel *splitOf(ScreenScene &scene)
{
    QQuickItem *split = scene.find(QStringLiteral("categorySplit"));
    ScreenScene::waitFor([split] { return split->isVisible(); });
    return split->property("model").value<CategorySplitModel *>();
}

// The first group's posters, their pictures loaded, the second poster focused.
void postersShown(ScreenScene &scene)
{
    CategorySplitModel *split = splitOf(scene);
    // The split's model waits this long before it loads the selected group. The manual clock does
    // not run by itself, so the list would stay empty without this step.
    advance(scene, CategorySplitModel::loadPause);
    ScreenScene::waitFor([split] { return split->items()->count() > 0; });
    // Having the items does not mean having their pictures, which still come from the server. A
    // fixed pause gives them time to arrive.
    ScreenScene::waitFor([] { return false; }, 400);
    // The name is "poster-" followed by the item's id, so this is film 2. The tab reason makes Qt
    // Quick controls treat the focus as coming from the keyboard, which shows their focus mark.
    if (QQuickItem *poster = scene.find(QStringLiteral("poster-movie-2")))
        poster->forceActiveFocus(Qt::TabFocusReason);
}

// Shows the locked group as it looks when chosen. Unlike postersShown() it does not wait for
// items, as a locked group is not expected to give any.
void lockedGroup(ScreenScene &scene)
{
    CategorySplitModel *split = splitOf(scene);
    split->setSelectedID(QStringLiteral("Horror"));
    if (QQuickItem *row = scene.find(QStringLiteral("group-Horror")))
        row->forceActiveFocus(Qt::TabFocusReason);
    // The clock moves only after the selection, so that the pause runs out for "Horror" and not
    // for the group selected before.
    advance(scene, CategorySplitModel::loadPause);
}

// Opens the page of that poster of the first group.
std::function<void(ScreenScene &)> openPoster(const QString &itemID)
{
    // The id is captured by value, because the function runs long after openPoster() has returned.
    return [itemID](ScreenScene &scene) {
        CategorySplitModel *split = splitOf(scene);
        advance(scene, CategorySplitModel::loadPause);
        ScreenScene::waitFor([split] { return split->items()->count() > 0; });
        // "movie-1" leads to the item "poster-movie-1". If there is none, nothing is clicked and
        // the picture shows the list.
        if (QQuickItem *poster = scene.find(QStringLiteral("poster-") + itemID))
            scene.click(poster);
        ScreenScene::waitFor([] { return false; }, 500);
    };
}

// The search tab of a session over fakes: channels with a guide, the films and series above.
QVariantMap searchPage(GalleryFixtures &fixtures)
{
    auto *settings
        = new SettingsModel(std::make_shared<FakeSettingsRepository>(), fixtures.clock, 0.4, &fixtures.keeper);
    // Switched off before the session exists, so the session never sees it on.
    settings->setAutoRefresh(false);
    const Profile profile { kLibraryProfile, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt };
    auto catalog = std::make_shared<FakeCatalogRepository>(fixtures.clock);
    QList<Channel> channels;
    // Id, group and name of each channel. The first has the searched word "Krimi" in its name, the
    // last in its group and name, and the other two only in their programmes.
    const QList<std::tuple<QString, QString, QString>> named = {
        { QStringLiteral("srf1"), QStringLiteral("Schweiz"), QStringLiteral("Krimi Kanal") },
        { QStringLiteral("srf2"), QStringLiteral("Schweiz"), QStringLiteral("SRF zwei") },
        { QStringLiteral("zdf"), QStringLiteral("Deutschland"), QStringLiteral("ZDF") },
        { QStringLiteral("krimi"), QStringLiteral("Krimi & Spannung"), QStringLiteral("Krimi Plus") },
    };
    qint64 number = 1;
    for (const auto &[id, group, name] : named)
        channels.append(RecordBuilders::channel(id, group, number++, id, name));
    awaitTask(catalog->importChannels(profile.id, FakeStreams::of(channels)));
    auto epg = std::make_shared<FakeEPGRepository>(fixtures.clock);
    // Programme times are set relative to the fixtures' clock, so the same programmes are running
    // or to come whatever the real time is.
    const Instant now = fixtures.clock->now();
    // One programme runs from 20 minutes ago to 40 minutes from now, one starts in 2 hours, and
    // one in 25 hours, so that the results span now, later and the next day.
    awaitTask(epg->importProgrammes(profile.id,
        FakeStreams::of(
            QList<EPGProgramme> { RecordBuilders::programme(QStringLiteral("srf1"), now.addingSeconds(-1200),
                                      now.addingSeconds(2400), QStringLiteral("Krimi am Vorabend")),
                RecordBuilders::programme(QStringLiteral("zdf"), now.addingSeconds(7200), now.addingSeconds(12600),
                    QStringLiteral("Der Krimi-Abend")),
                RecordBuilders::programme(QStringLiteral("srf2"), now.addingSeconds(90000), now.addingSeconds(95400),
                    QStringLiteral("Krimis der Schweiz")) })));
    auto vod = std::make_shared<FakeVODRepository>(fixtures.clock);
    // Each title contains "Krimi", also that of the film in the "Komödie" group, which therefore
    // can only be found by its title.
    awaitTask(vod->importItems(profile.id, VODKind::movie,
        FakeStreams::of(QList<VODItem> { titled(fixtures, VODKind::movie, 1, QStringLiteral("Krimi"),
                                             QStringLiteral("Krimi am Bodensee"), QStringLiteral("2019"), 7.5),
            titled(fixtures, VODKind::movie, 2, QStringLiteral("Krimi"), QStringLiteral("Der Krimi-Autor"),
                QStringLiteral("2021"), 6.8),
            titled(fixtures, VODKind::movie, 3, QStringLiteral("Komödie"), QStringLiteral("Krimi für Anfänger"),
                std::nullopt, 5.9) })));
    awaitTask(vod->importItems(profile.id, VODKind::series,
        FakeStreams::of(QList<VODItem> { titled(fixtures, VODKind::series, 4, QStringLiteral("Serien"),
            QStringLiteral("Krimiserie Basel"), QStringLiteral("2020"), 7.9) })));

    // The session works on these stores, so they are filled before it is made.
    SessionDependencies dependencies;
    dependencies.vod = vod;
    auto credentials = std::make_shared<FakeCredentialStore>();
    credentials->saveCredentials(RecordBuilders::portal(), profile.id);
    dependencies.credentials = credentials;
    dependencies.settings = settings;
    dependencies.pinStore = std::make_shared<FakePINStore>();
    dependencies.catalog = catalog;
    dependencies.profiles = std::make_shared<FakeProfileRepository>();
    dependencies.epg = epg;
    dependencies.progress = std::make_shared<FakeProgressRepository>(fixtures.clock);
    dependencies.organization = std::make_shared<FakeOrganizationRepository>();
    dependencies.sync = std::make_shared<FakeSyncMonitor>();
    dependencies.clock = fixtures.clock;
    // Captures the clock itself and not the fixtures. Each call builds a new engine with two fakes
    // of its own.
    dependencies.makeEngine = [clock = fixtures.clock] {
        return std::make_shared<HybridPlaybackEngine>(
            std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
    };
    dependencies.makeShelf = []() -> std::shared_ptr<TopShelfPublishing> { return nullptr; };
    dependencies.makeHTTPClient = [] { return std::make_shared<OfflineHTTPClient>(); };
    // The process id keeps two galleries running at once from sharing a file. Within one process,
    // every search page uses the same file.
    dependencies.defaults = UserDefaults::inFile(QStringLiteral("%1/ondivo-gallery-search-%2.ini")
                                                     .arg(QDir::tempPath())
                                                     .arg(QCoreApplication::applicationPid()));
    // The dependencies are moved into the factory, so the local variable is not to be used after
    // this line.
    auto *keeper = new FactoryKeeper(std::move(dependencies), &fixtures.keeper);
    // release() gives up the automatic deletion, and setParent() on the next line makes the keeper
    // the owner. The two belong together.
    ProfileSession *session = keeper->factory.makeSession(profile).release();
    session->setParent(keeper);
    awaitTask(session->start());
    // The groups can arrive after start() has finished, and the page should not be shown before
    // they are there.
    ScreenScene::waitFor([session] { return !session->live()->groups().isEmpty(); });
    // An earlier search shot may have left words in the shared defaults file, so each page begins
    // with an empty list.
    session->search()->clearRecentQueries();
    // Turns every model into a plain QObject pointer, so that the variants all hold the same type.
    const auto object = [](QObject *value) { return QVariant::fromValue(value); };
    // "model" is the search model, which searchOf() reads back. The fixed time zone keeps the
    // printed times the same on machines set to other zones.
    return { { QStringLiteral("model"), object(session->search()) },
        { QStringLiteral("live"), object(session->live()) }, { QStringLiteral("movies"), object(session->movies()) },
        { QStringLiteral("series"), object(session->series()) },
        { QStringLiteral("player"), object(session->vodPlayer()) },
        { QStringLiteral("parental"), object(session->parental()) },
        { QStringLiteral("organization"), object(session->organization()) },
        { QStringLiteral("now"), object(&fixtures.now) },
        { QStringLiteral("zone"), QVariant::fromValue(QTimeZone("Europe/Zurich")) } };
}

SearchModel *searchOf(ScreenScene &scene)
{
    return scene.root()->property("model").value<SearchModel *>();
}

// Runs a search for the text, as typing it and waiting would, and shows the scope.
std::function<void(ScreenScene &)> searched(const QString &text, SearchScope scope = SearchScope::all)
{
    // The scope is set before the query, and search() is awaited directly, so the shot does not
    // depend on a typing delay. The pause afterwards leaves time for drawing the results.
    return [text, scope](ScreenScene &scene) {
        SearchModel *search = searchOf(scene);
        search->setScope(scope);
        search->setQuery(text);
        awaitTask(search->search());
        ScreenScene::waitFor([] { return false; }, 400);
    };
}

// The results of "krimi" with the menu of the first channel tile, opened by a right click.
void channelTileMenu(ScreenScene &scene)
{
    // searched() only returns a function; the second pair of brackets runs it on this scene at
    // once.
    searched(QStringLiteral("krimi"))(scene);
    QQuickItem *tile = nullptr;
    // Goes through the items level by level from the "channels" list: the first is taken off, its
    // children are added at the end. A missing or hidden item is skipped with everything below it,
    // so the tile found is one that can be clicked.
    QList<QQuickItem *> pending { scene.find(QStringLiteral("channels")) };
    while (!pending.isEmpty() && !tile) {
        QQuickItem *item = pending.takeFirst();
        if (!item || !item->isVisible())
            continue;
        // Both tests are needed, as an item around the tile may carry the channel's id without
        // being a button. The class is asked for by name because Qt declares it only in private
        // headers.
        if (item->property("channelID").isValid() && item->inherits("QQuickAbstractButton"))
            tile = item;
        pending += item->childItems();
    }
    if (tile)
        scene.click(tile, Qt::RightButton);
}

// Fills the list of recent words through the model itself and leaves the field empty and focused,
// the state in which the tab offers them.
void recentQueries(ScreenScene &scene)
{
    SearchModel *search = searchOf(scene);
    for (const QString &query : { QStringLiteral("Tatort"), QStringLiteral("Bergdoktor"), QStringLiteral("Krimi") }) {
        // rememberQuery() takes no text and works on the current query, so each word has to be set
        // first. "Krimi" is the last one remembered.
        search->setQuery(query);
        search->rememberQuery();
    }
    search->setQuery(QString());
    if (QQuickItem *field = scene.find(QStringLiteral("searchField")))
        field->forceActiveFocus(Qt::TabFocusReason);
}

} // namespace

// Posters and the search's artwork come from the loopback server, which exists once per gallery;
// every shot that writes into it serves the same picture under the same address.
QList<GalleryShot> libraryShots()
{
    // Each entry holds the shot's name, the screen to load, the page function and the function run
    // on the shown scene. Nothing is built here; the functions are only stored. The two detail
    // shots name the film and the series for which libraryRig() has prepared details.
    return {
        { QStringLiteral("library-movies"), QStringLiteral("LibraryShot"), moviesPage, postersShown },
        { QStringLiteral("library-locked"), QStringLiteral("LibraryShot"), moviesPage, lockedGroup },
        { QStringLiteral("library-movie-detail"), QStringLiteral("LibraryShot"), moviesPage,
            openPoster(QStringLiteral("movie-1")) },
        { QStringLiteral("library-series-detail"), QStringLiteral("LibraryShot"), seriesPage,
            openPoster(QStringLiteral("series-101")) },
        { QStringLiteral("search-idle"), QStringLiteral("SearchShot"), searchPage, recentQueries },
        { QStringLiteral("search-results"), QStringLiteral("SearchShot"), searchPage,
            searched(QStringLiteral("krimi")) },
        { QStringLiteral("search-tile-menu"), QStringLiteral("SearchShot"), searchPage, channelTileMenu },
        { QStringLiteral("search-programmes"), QStringLiteral("SearchShot"), searchPage,
            searched(QStringLiteral("krimi"), SearchScope::programmes) },
        { QStringLiteral("search-nothing"), QStringLiteral("SearchShot"), searchPage,
            searched(QStringLiteral("Quizshow")) },
    };
}
