/*
 * Describes the gallery shots of the multiview and the movie player, which run on real playback
 * engines and test media from the loopback server, so that the pictures show actual video. The
 * multiview shots share one MultiviewShotRig, kept under fixtures.keeper, and screen() puts its
 * model into the wanted state before each of them. The movie shots build a new player model each
 * time. Decoding takes real time, so the steps that follow poll the grabbed window until a picture
 * is there before they click, type or seek.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Player/PlayerTransport.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Settings/SettingsModel.h"
#include "gallery/GalleryShots.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable file gives an empty array and no error; the server would then deliver an empty
// body and the wait for a picture would run to its limit. ONDIVO_TEST_DATA has to be a string
// literal, since it is joined to its neighbour at compile time.
QByteArray testMedia(const QString &name)
{
    QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's engine pair, libvlc without sound.
std::shared_ptr<HybridPlaybackEngine> realEngine()
{
    // Made on the first call and shared by every engine after it, so the arguments count once for
    // the whole run.
    static const std::shared_ptr<VLCInstance> instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    auto platform = std::make_unique<AVPlayerEngine>();
    // Taken before the call below, because C++ leaves the order of arguments open:
    // platform->player() written there could run after the move had already emptied platform.
    QMediaPlayer *player = platform->player();
    return std::make_shared<HybridPlaybackEngine>(
        std::move(platform), std::make_unique<VLCEngine>(instance, Clock::system()), player);
}

// Six live channels of the test stream in three groups, the multiview over real engines, and the
// live model, organization and parental control that its picker reads. Made once per run.
class MultiviewShotRig : public QObject
{
public:
    explicit MultiviewShotRig(GalleryFixtures &fixtures)
        : QObject(&fixtures.keeper)
    {
        // Credentials, catalogue import and profile have to carry this same id, as the stores are
        // given it as their key.
        const QUuid profileID = QUuid::createUuid();
        m_credentials->saveCredentials(RecordBuilders::remotePlaylist(), profileID);
        const QByteArray live = testMedia(QStringLiteral("live.ts"));
        const QStringList names { QStringLiteral("Alpenblick TV"), QStringLiteral("Stadtkanal"),
            QStringLiteral("Seeland Info"), QStringLiteral("Bergsport HD"), QStringLiteral("Kinderwelt"),
            QStringLiteral("Seeland Sport") };
        const QStringList groups { QStringLiteral("Regional"), QStringLiteral("Regional"),
            QStringLiteral("Nachrichten"), QStringLiteral("Sport"), QStringLiteral("Kinder"), QStringLiteral("Sport") };
        QList<Channel> channels;
        // names and groups are read in parallel and need the same length. Index 0 becomes mv-1 at
        // /gallery/multiview/1.ts, and the ids go into m_ids in the order in which screen() picks
        // them.
        for (int index = 0; index < names.size(); ++index) {
            const QString path = QStringLiteral("/gallery/multiview/%1.ts").arg(index + 1);
            fixtures.server.route(path, LoopbackHttpServer::Response { .body = live, .chunked = true });
            Channel channel = RecordBuilders::playlistChannel(fixtures.server.address(path));
            channel.id = QStringLiteral("mv-%1").arg(index + 1);
            channel.name = names.at(index);
            channel.groupName = groups.at(index);
            channel.sourceNumber = index + 1;
            channels << channel;
            m_ids << channel.id;
        }
        const Profile profile { profileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
        // The provider is made once, in the capture, so each call of this factory returns the same
        // object. The model has to exist before m_live, which takes it as an argument.
        m_epg = new EPGModel(
            profile, std::make_shared<FakeEPGRepository>(), m_catalog, m_credentials,
            [provider = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), fixtures.clock, EPGModel::kStaleAfter, [] { return 0.0; }, this);
        // The live model gets this engine twice, directly and inside its PlaybackController, and
        // both have to be the same object. The pictures of the multiview do not use it.
        std::shared_ptr<HybridPlaybackEngine> engine = realEngine();
        m_live = new LiveTVViewModel(
            profile, m_catalog, std::make_shared<FakeProfileRepository>(), m_credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); },
            std::make_shared<PlaybackController>(engine, ReconnectPolicy::standard(), fixtures.clock, 0), engine, m_epg,
            [] { return false; }, [] { return false; }, fixtures.clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; }, this);
        // The import comes before load() and before the organization's reload() further down, as
        // these models work on the same catalogue.
        awaitTask(m_catalog->importChannels(profileID, FakeStreams::of(channels)));
        awaitTask(m_live->load());
        // The factory returns a new engine on each call, so that the pictures play independently
        // of one another. They run on the system clock, unlike the live model, and the defaults go
        // to a file in the temporary folder, which QTemporaryDir removes along with the rig.
        m_multiview = new MultiviewModel(
            profile, m_credentials, m_catalog,
            [] {
                std::shared_ptr<HybridPlaybackEngine> slotEngine = realEngine();
                return slotEngine;
            },
            Clock::system(), UserDefaults::inFile(m_folder.filePath(QStringLiteral("defaults.ini"))), this);
        m_organization
            = new OrganizationModel(profile, std::make_shared<FakeOrganizationRepository>(), m_catalog, this);
        awaitTask(m_organization->reload());
        m_settings = new SettingsModel(std::make_shared<FakeSettingsRepository>(), fixtures.clock, 0.4, this);
        m_parental = new ParentalControl(profileID, m_settings, std::make_shared<FakePINStore>(), fixtures.clock, this);
    }

    static MultiviewShotRig &of(GalleryFixtures &fixtures)
    {
        // The class has no Q_OBJECT macro, so qobject_cast is not available and dynamic_cast does
        // the search. When no rig is found, the new one becomes a child of keeper, which owns it
        // and which the next call searches.
        for (QObject *child : fixtures.keeper.children()) {
            if (auto *rig = dynamic_cast<MultiviewShotRig *>(child))
                return *rig;
        }
        return *new MultiviewShotRig(fixtures);
    }

    // The screen of the previous shot dismissed the multiview: present it afresh with `count`
    // pictures, the sound on the second when there are more than one.
    QVariantMap screen(GalleryFixtures &fixtures, int count, MultiviewLayout layout)
    {
        // The model is shared between shots, so the old pictures go first and the layout is set
        // before the new ones come. count may not exceed the six entries of m_ids, and 0 gives an
        // empty screen. The sound is chosen after the wait because slotList().at(1) needs the
        // second slot to exist.
        m_multiview->dismiss();
        m_multiview->setLayout(layout);
        m_multiview->present();
        for (int index = 0; index < count; ++index)
            m_multiview->pickChannel(m_ids.at(index));
        ScreenScene::waitFor([&] { return m_multiview->slotCount() == count; });
        if (count > 1)
            m_multiview->selectAudio(m_multiview->slotList().at(1).id);
        return { { QStringLiteral("model"), QVariant::fromValue<QObject *>(m_multiview) },
            { QStringLiteral("live"), QVariant::fromValue<QObject *>(m_live) },
            { QStringLiteral("organization"), QVariant::fromValue<QObject *>(m_organization) },
            { QStringLiteral("parental"), QVariant::fromValue<QObject *>(m_parental) },
            { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&fixtures.now) } };
    }

    MultiviewModel *multiview() const { return m_multiview; }

private:
    QTemporaryDir m_folder;
    QStringList m_ids;
    std::shared_ptr<FakeCatalogRepository> m_catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> m_credentials = std::make_shared<FakeCredentialStore>();
    // These models are created with the rig as their parent and deleted with it as QObject
    // children, so the plain pointers need no delete.
    EPGModel *m_epg = nullptr;
    LiveTVViewModel *m_live = nullptr;
    MultiviewModel *m_multiview = nullptr;
    OrganizationModel *m_organization = nullptr;
    SettingsModel *m_settings = nullptr;
    ParentalControl *m_parental = nullptr;
};

QVariantMap multiviewOf(GalleryFixtures &fixtures, int count, MultiviewLayout layout)
{
    return MultiviewShotRig::of(fixtures).screen(fixtures, count, layout);
}

// Until every tile shows a frame of the test stream: the part of the window under each tile
// holds more than one colour.
void waitForTiles(ScreenScene &scene)
{
    ScreenScene::waitFor(
        [&scene] {
            // One grab serves all tiles of a pass. A missing first tile means that nothing is up
            // yet, so polling goes on; a missing later one means that the layout has fewer than
            // four, as with the three of pip, and those before it have passed. Tile positions are
            // in logical units and the grab in device pixels: at a ratio of 2, a tile at x 100 and
            // 300 wide is cut out at 200 and 600 wide.
            const QImage window = scene.grab();
            const qreal ratio = window.devicePixelRatio();
            for (int index = 0; index < 4; ++index) {
                QQuickItem *tile = scene.find(QStringLiteral("multiviewTile%1").arg(index));
                if (!tile)
                    return index > 0;
                const QRectF area = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
                const QRect pixels(int(area.x() * ratio), int(area.y() * ratio), int(area.width() * ratio),
                    int(area.height() * ratio));
                if (ScreenScene::middleSpread(window.copy(pixels)) <= 60)
                    return false;
            }
            return true;
        },
        30000);
    // A few frames more, so that every picture has moved past its first one.
    QTest::qWait(800);
}

void openTileMenu(ScreenScene &scene)
{
    // The click waits until the tiles show video. The second tile is then looked up afresh in each
    // pass, and the menu entry counts once it is visible, not as soon as it exists.
    waitForTiles(scene);
    if (QQuickItem *tile = scene.find(QStringLiteral("multiviewTile1")))
        scene.click(tile, Qt::RightButton);
    ScreenScene::waitFor([&scene] {
        QQuickItem *tile = scene.find(QStringLiteral("multiviewTile1"));
        QQuickItem *entry = tile ? tile->findChild<QQuickItem *>(QStringLiteral("menuRemove")) : nullptr;
        return entry && entry->isVisible();
    });
}

// The picker over two pictures, searching for a text that finds one of them (checked, dimmed)
// among others. Without the manual clock, so that the search's wait passes; the open picker holds
// the controls.
QVariantMap pickerOver(GalleryFixtures &fixtures)
{
    QVariantMap properties = multiviewOf(fixtures, 2, MultiviewLayout::grid);
    properties.remove(QStringLiteral("clock"));
    MultiviewModel *model = MultiviewShotRig::of(fixtures).multiview();
    // The model is shared, so a slot marked for replacement is cleared before the picker opens.
    // Both calls follow multiviewOf(), which dismisses and presents the multiview again.
    model->setReplacingSlotID(std::nullopt);
    model->setPickingChannel(true);
    return properties;
}

void searchInPicker(ScreenScene &scene)
{
    waitForTiles(scene);
    ScreenScene::waitFor([&scene] {
        QQuickItem *search = scene.find(QStringLiteral("pickerSearch"));
        return search && search->isVisible();
    });
    // Typed keys go to the focused item, so the field takes the focus first. The text "an" occurs
    // in Stadtkanal (mv-2), Seeland Info (mv-3) and Seeland Sport (mv-6); with two pictures
    // running, mv-2 is the one already in use and mv-6 a free one.
    scene.find(QStringLiteral("pickerSearch"))->forceActiveFocus();
    scene.type(QStringLiteral("an"));
    ScreenScene::waitFor([&scene] {
        QQuickItem *running = scene.find(QStringLiteral("channel:mv-2"));
        QQuickItem *found = scene.find(QStringLiteral("channel:mv-6"));
        return running && running->isVisible() && found && found->isVisible();
    });
}

PlaybackTarget shotEpisode(qint64 id, const QString &title, const QString &subtitle, const Url &address)
{
    // The kind is episode even though the player shows a film, as the shot of the end needs a
    // following episode. Both targets share series 12 and the address and differ in streamID and
    // texts.
    PlaybackTarget target;
    target.kind = PlaybackTargetKind::episode;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mp4");
    target.title = title;
    target.subtitle = subtitle;
    target.seriesID = 12;
    target.directURL = address;
    return target;
}

// The movie player on the real engines, playing the test film from the loopback server.
QVariantMap moviePlayer(GalleryFixtures &fixtures)
{
    const QUuid profileID = QUuid::createUuid();
    auto credentials = std::make_shared<FakeCredentialStore>();
    credentials->saveCredentials(RecordBuilders::remotePlaylist(), profileID);
    const QString path = QStringLiteral("/gallery/movie/film.mp4");
    fixtures.server.route(path, LoopbackHttpServer::Response { .body = testMedia(QStringLiteral("movie.mp4")) });
    const Url address = *Url::parse(fixtures.server.address(path));
    std::shared_ptr<HybridPlaybackEngine> engine = realEngine();
    // Muted here because the sound option in realEngine() reaches libvlc only, and the pair also
    // holds a platform player.
    engine->setMuted(true);
    auto playback = std::make_shared<PlaybackController>(engine, ReconnectPolicy::standard(), fixtures.clock, 0);
    auto *model = new VODPlayerModel(
        Profile { profileID, QStringLiteral("Liste"), ProfileKind::m3u, {} }, credentials,
        std::make_shared<FakeProgressRepository>(fixtures.clock), playback, engine, [] { return true; },
        VODPlayerModel::kCountdown, fixtures.clock,
        [](PlaybackTarget) -> QCoro::Task<std::optional<Url>> { co_return std::nullopt; }, &fixtures.keeper);
    // The address is captured by copy, since the model keeps this function after moviePlayer() has
    // returned. The next episode points to the same film, so no second route is needed.
    model->setNextEpisodeProvider([address](PlaybackTarget) -> QCoro::Task<std::optional<PlaybackTarget>> {
        co_return shotEpisode(
            2, QStringLiteral("Der Pass im Nebel"), QStringLiteral("Staffel 1, Folge 2 · 48 Min."), address);
    });
    const PlaybackTarget first
        = shotEpisode(1, QStringLiteral("Gipfelstürmer – Der Aufbruch"), QStringLiteral("Staffel 1, Folge 1"), address);
    awaitTask(model->play(first));
    return { { QStringLiteral("model"), QVariant::fromValue<QObject *>(model) },
        { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&fixtures.now) } };
}

void waitForMovie(ScreenScene &scene)
{
    ScreenScene::waitFor([&scene] { return ScreenScene::middleSpread(scene.grab()) > 60; }, 20000);
}

// The film run to its real end: it is moved to its last seconds and plays out, so that the card
// slides in over its last picture, as at the end of an episode.
void playToTheEnd(ScreenScene &scene)
{
    // The order matters: a picture has to be there first, then the transport has to report a
    // seekable film with a known length, as 0.85 is a share of it. A film of 20 seconds would go
    // on at 17 and play its last 3. The transport is local and only borrows the engine, which
    // stays with the model.
    waitForMovie(scene);
    auto *model = qobject_cast<VODPlayerModel *>(scene.root()->property("model").value<QObject *>());
    if (!model)
        return;
    PlayerTransport transport;
    transport.setEngine(model->engine().get());
    ScreenScene::waitFor([&transport] { return transport.isSeekable() && transport.durationSeconds() > 0; });
    transport.seek(0.85);
    ScreenScene::waitFor([model] { return model->hasUpNext(); }, 20000);
    // The card's slide.
    QTest::qWait(500);
}

} // namespace

QList<GalleryShot> playerScreenShots()
{
    QList<GalleryShot> shots;
    const QList<std::pair<QString, MultiviewLayout>> layouts { { QStringLiteral("grid"), MultiviewLayout::grid },
        { QStringLiteral("focus"), MultiviewLayout::focus }, { QStringLiteral("stage"), MultiviewLayout::stage },
        { QStringLiteral("strip"), MultiviewLayout::strip }, { QStringLiteral("pip"), MultiviewLayout::pip } };
    // pip gets three pictures and the other layouts four. The layout is captured by copy, as the
    // loop is over when the shot is taken.
    for (const auto &[name, layout] : layouts) {
        shots << GalleryShot { QStringLiteral("multiview-") + name, QStringLiteral("MultiviewShot"),
            [layout](GalleryFixtures &f) { return multiviewOf(f, layout == MultiviewLayout::pip ? 3 : 4, layout); },
            waitForTiles };
    }
    // Has no wait for tiles: without a first tile, waitForTiles() would poll until its limit.
    shots << GalleryShot { QStringLiteral("multiview-empty"), QStringLiteral("MultiviewShot"),
        [](GalleryFixtures &f) { return multiviewOf(f, 0, MultiviewLayout::grid); }, [](ScreenScene &) {} };
    shots << GalleryShot { QStringLiteral("multiview-picker"), QStringLiteral("MultiviewShot"), pickerOver,
        searchInPicker };
    shots << GalleryShot { QStringLiteral("multiview-tile-menu"), QStringLiteral("MultiviewShot"),
        [](GalleryFixtures &f) { return multiviewOf(f, 4, MultiviewLayout::grid); }, openTileMenu };
    // Both movie shots use the same builder and differ in the step after it: one stops at the
    // first picture, the other plays on until the card is there.
    shots << GalleryShot { QStringLiteral("movie-player"), QStringLiteral("MoviePlayerShot"), moviePlayer,
        waitForMovie };
    shots << GalleryShot { QStringLiteral("movie-up-next"), QStringLiteral("MoviePlayerShot"), moviePlayer,
        playToTheEnd };
    return shots;
}
