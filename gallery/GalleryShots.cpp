#include "gallery/GalleryShots.h"

#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Theme/SymbolTable.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QFile>
#include <QMediaPlayer>

namespace {

QVariantMap none(GalleryFixtures &)
{
    return {};
}

// Keyboard focus on the item named "focused", the pointer over the one named "hovered".
void focusAndHover(ScreenScene &scene)
{
    if (auto *focused = scene.find(QStringLiteral("focused")))
        focused->forceActiveFocus(Qt::TabFocusReason);
    if (auto *hovered = scene.find(QStringLiteral("hovered")))
        scene.hover(hovered);
}

void nothing(ScreenScene &) { }

// A live model of three channels with now and next, on the real engines playing the test
// stream from the loopback server, or on a fake engine that the shot makes buffer or fail.
// Made once per run, kept by the fixtures' keeper.
class PlayerShotRig : public QObject
{
public:
    enum class Engine { real, buffering, failing };

    PlayerShotRig(GalleryFixtures &fixtures, Engine kind)
        : QObject(&fixtures.keeper)
        , m_kind(kind)
    {
        const QUuid profileID = QUuid::createUuid();
        m_credentials->saveCredentials(RecordBuilders::remotePlaylist(), profileID);
        QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/live.ts"));
        const QByteArray live = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QStringList names { QStringLiteral("Alpenblick TV"), QStringLiteral("Stadtkanal"),
            QStringLiteral("Seeland Info") };
        const QStringList groups { QStringLiteral("Regional"), QStringLiteral("Regional"),
            QStringLiteral("Nachrichten") };
        QList<Channel> channels;
        QList<EPGProgramme> programmes;
        const Instant now = fixtures.clock->now();
        for (int index = 0; index < names.size(); ++index) {
            const QString path = QStringLiteral("/gallery/live/%1.ts").arg(index + 1);
            fixtures.server.route(path, LoopbackHttpServer::Response { .body = live, .chunked = true });
            Channel channel = RecordBuilders::playlistChannel(fixtures.server.address(path));
            channel.id = QStringLiteral("shot-%1").arg(index + 1);
            channel.name = names.at(index);
            channel.groupName = groups.at(index);
            channel.sourceNumber = index + 1;
            channel.epgChannelID = channel.id;
            channels << channel;
            m_ids << channel.id;
            programmes << RecordBuilders::programme(channel.id, Instant(now.secondsSince1970 - 1200),
                Instant(now.secondsSince1970 + 1800), QStringLiteral("Mittagsmagazin"));
            programmes << RecordBuilders::programme(channel.id, Instant(now.secondsSince1970 + 1800),
                Instant(now.secondsSince1970 + 3600), QStringLiteral("Schweiz am Mittag"));
        }

        std::shared_ptr<PlaybackEngine> engine;
        if (kind == Engine::real) {
            static const std::shared_ptr<VLCInstance> instance
                = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
            auto platform = std::make_unique<AVPlayerEngine>();
            QMediaPlayer *player = platform->player();
            engine = std::make_shared<HybridPlaybackEngine>(
                std::move(platform), std::make_unique<VLCEngine>(instance, Clock::system()), player);
            engine->setMuted(true);
        } else {
            auto fake = std::make_unique<FakePlaybackEngine>();
            m_fake = fake.get();
            engine = std::make_shared<HybridPlaybackEngine>(std::move(fake), nullptr, nullptr);
        }
        // No reconnects: a failure is final at once. No debounce: the manual clock stands.
        m_playback = std::make_shared<PlaybackController>(
            engine, ReconnectPolicy { 0, 6, 12, std::nullopt, 30 }, fixtures.clock, 0);
        const Profile profile { profileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
        auto guide = std::make_shared<FakeEPGRepository>();
        awaitTask(guide->importProgrammes(profileID, FakeStreams::of(programmes)));
        m_epg = new EPGModel(
            profile, guide, m_catalog, m_credentials,
            [provider = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), fixtures.clock, EPGModel::kStaleAfter, [] { return 0.0; }, this);
        m_model = new LiveTVViewModel(
            profile, m_catalog, std::make_shared<FakeProfileRepository>(), m_credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); }, m_playback, engine,
            m_epg, [] { return false; }, [] { return false; }, fixtures.clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; }, this);
        awaitTask(m_catalog->importChannels(profileID, FakeStreams::of(channels)));
        awaitTask(m_model->load());
    }

    static PlayerShotRig &of(GalleryFixtures &fixtures, Engine kind)
    {
        for (QObject *child : fixtures.keeper.children()) {
            if (auto *rig = dynamic_cast<PlayerShotRig *>(child); rig && rig->m_kind == kind)
                return *rig;
        }
        return *new PlayerShotRig(fixtures, kind);
    }

    // Plays the first channel afresh: the scene of the previous shot closed the player.
    LiveTVViewModel *playFirst()
    {
        m_model->playChannel(m_ids.first(), m_ids, true);
        ScreenScene::waitFor([this] { return m_model->nowPlayingID() == m_ids.first(); });
        if (m_fake) {
            ScreenScene::waitFor([this] { return m_fake->current().has_value(); });
            m_fake->emitEvent(m_kind == Engine::failing ? PlaybackEvent::failed(QStringLiteral("kaputt"))
                                                        : PlaybackEvent::buffering());
            ScreenScene::waitFor(
                [this] { return m_playback->status().kind() != PlaybackControllerStatus::Case::idle; });
        }
        return m_model;
    }

private:
    const Engine m_kind;
    QStringList m_ids;
    std::shared_ptr<FakeCatalogRepository> m_catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> m_credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<PlaybackController> m_playback;
    FakePlaybackEngine *m_fake = nullptr;
    EPGModel *m_epg = nullptr;
    LiveTVViewModel *m_model = nullptr;
};

QVariantMap playerScreen(GalleryFixtures &fixtures, PlayerShotRig::Engine kind,
    const std::function<void(LiveTVViewModel &)> &then = {}, QVariantMap extra = {})
{
    LiveTVViewModel *model = PlayerShotRig::of(fixtures, kind).playFirst();
    if (then)
        then(*model);
    extra.insert(QStringLiteral("model"), QVariant::fromValue<QObject *>(model));
    extra.insert(QStringLiteral("clock"), QVariant::fromValue<QObject *>(&fixtures.now));
    return extra;
}

// Until the picture shows a frame of the test stream.
void waitForPicture(ScreenScene &scene)
{
    ScreenScene::waitFor([&scene] { return ScreenScene::middleSpread(scene.grab()) > 60; }, 20000);
}

void openTrackMenu(ScreenScene &scene)
{
    waitForPicture(scene);
    QQuickItem *audio = scene.find(QStringLiteral("cornerMenus.audio"));
    if (audio && ScreenScene::waitFor([audio] { return audio->isVisible(); }, 20000))
        scene.click(audio);
}

QVariantMap symbols(GalleryFixtures &)
{
    QStringList names = SymbolTable::shared().symbols();
    names.sort();
    return { { QStringLiteral("symbols"), names } };
}

} // namespace

QList<GalleryShot> galleryShots()
{
    return {
        { QStringLiteral("colours"), QStringLiteral("ColoursShot"), none, nothing },
        { QStringLiteral("text-styles"), QStringLiteral("TextStylesShot"), none, nothing },
        { QStringLiteral("primary-buttons"), QStringLiteral("PrimaryButtonsShot"), none, focusAndHover },
        { QStringLiteral("pill-buttons"), QStringLiteral("PillButtonsShot"), none, focusAndHover },
        { QStringLiteral("text-field"), QStringLiteral("TextFieldShot"), none, focusAndHover },
        { QStringLiteral("focus-ring"), QStringLiteral("FocusRingShot"), none, nothing },
        { QStringLiteral("icons"), QStringLiteral("IconsShot"), symbols, nothing },
        { QStringLiteral("sheet"), QStringLiteral("SheetShot"), none, nothing },
        { QStringLiteral("alert"), QStringLiteral("AlertShot"), none, nothing },
        { QStringLiteral("form"), QStringLiteral("FormShot"), none, focusAndHover },
        { QStringLiteral("player-banner"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) { return playerScreen(f, PlayerShotRig::Engine::real); }, waitForPicture },
        { QStringLiteral("player-group"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                return playerScreen(
                    f, PlayerShotRig::Engine::real, [](LiveTVViewModel &model) { model.changeGroup(1); });
            },
            waitForPicture },
        { QStringLiteral("player-number-entry"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                return playerScreen(f, PlayerShotRig::Engine::real, [](LiveTVViewModel &model) {
                    model.enterDigit(1);
                    model.enterDigit(2);
                });
            },
            waitForPicture },
        { QStringLiteral("player-number-message"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                return playerScreen(f, PlayerShotRig::Engine::real, [](LiveTVViewModel &model) {
                    model.enterDigit(4);
                    model.enterDigit(2);
                    model.commitNumberEntry();
                    ScreenScene::waitFor([&model] { return !model.numberMessageText().isEmpty(); });
                });
            },
            waitForPicture },
        { QStringLiteral("player-number-pad"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                return playerScreen(f, PlayerShotRig::Engine::real, [](LiveTVViewModel &model) { model.enterDigit(3); },
                    { { QStringLiteral("showsNumberPad"), true } });
            },
            waitForPicture },
        { QStringLiteral("player-channel-list"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                return playerScreen(
                    f, PlayerShotRig::Engine::real, {}, { { QStringLiteral("showsChannelList"), true } });
            },
            waitForPicture },
        { QStringLiteral("player-track-menu"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) { return playerScreen(f, PlayerShotRig::Engine::real); }, openTrackMenu },
        { QStringLiteral("player-buffering"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) { return playerScreen(f, PlayerShotRig::Engine::buffering); }, nothing },
        { QStringLiteral("player-failed"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) { return playerScreen(f, PlayerShotRig::Engine::failing); }, nothing },
    };
}
