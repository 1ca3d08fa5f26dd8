/*
 * Builds the table of shots that the gallery program renders: each entry pairs a QML scene type
 * with a function making the scene's properties and a function acting on the loaded scene. The
 * caller runs the first before the scene loads and the second after it, for each size and each
 * appearance, so both run at least four times per shot. Most property functions therefore make
 * fresh models over fakes, which stay alive until the run ends; the player rig is looked up and
 * used again instead. Data comes from those fakes, the loopback server and the clock in the
 * fixtures, which keeps network accounts and real stores out of the pictures.
 */
#include "gallery/GalleryShots.h"

#include "Data/Store/StoreError.h"
#include "Network/Xtream/XtreamError.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "TV/Composition/AppEnvironment.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shell/AppShell.h"
#include "UI/Shell/MainTabModel.h"
#include "UI/Shell/TabCustomization.h"
#include "UI/SignIn/LoginViewModel.h"
#include "UI/Theme/SymbolTable.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/FakeXtreamAuthenticator.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>

#include <chrono>

namespace {

// The caller invokes a shot's property function without testing for an empty one, so a scene
// without properties still needs a function that returns an empty map.
QVariantMap none(GalleryFixtures &)
{
    return {};
}

// Keyboard focus on the item named "focused", the pointer over the one named "hovered".
void focusAndHover(ScreenScene &scene)
{
    // Either item may be missing from a scene, and then only that half is skipped. The tab reason
    // matters: Qt Quick Controls report visualFocus for keyboard reasons, not for a plain forced
    // focus, so another reason could leave the focus unseen in the picture.
    if (auto *focused = scene.find(QStringLiteral("focused")))
        focused->forceActiveFocus(Qt::TabFocusReason);
    if (auto *hovered = scene.find(QStringLiteral("hovered")))
        scene.hover(hovered);
}

// The counterpart of none for the second function of a shot, which the caller also invokes
// unconditionally.
void nothing(ScreenScene &) { }

// A live model of three channels with now and next, on the real engines playing the test
// stream from the loopback server, or on a fake engine that the shot makes buffer or fail.
// Made once per run, kept by the fixtures' keeper.
class PlayerShotRig : public QObject
{
public:
    // The kind is also the key under which a rig is found again: one rig exists per kind, and
    // shots of the same kind share its model and its engine.
    enum class Engine { real, buffering, failing };

    // The keeper as parent does two jobs: it deletes the rig at the end of the run, and it puts
    // the rig among the children that of() searches. A rig without this parent would be built anew
    // for each picture.
    PlayerShotRig(GalleryFixtures &fixtures, Engine kind)
        : QObject(&fixtures.keeper)
        , m_kind(kind)
    {
        const QUuid profileID = QUuid::createUuid();
        // The same profile id is used for the credentials, the guide import, the channel import
        // and the profile handed to the models. A different id in one of these places would leave
        // the models looking under a profile that holds nothing.
        m_credentials->saveCredentials(RecordBuilders::remotePlaylist(), profileID);
        QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/live.ts"));
        // A file that cannot be opened gives an empty body instead of ending the run, so the shots
        // that need no stream can still be made.
        const QByteArray live = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QStringList names { QStringLiteral("Alpenblick TV"), QStringLiteral("Stadtkanal"),
            QStringLiteral("Seeland Info") };
        // Names and groups are paired by index, so both lists need the same length. The three
        // channels form two groups: the first two share one and the third stands alone in the
        // other, which gives the group shot somewhere to go.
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
            // The guide finds a channel's programmes by this id. The programmes below are built
            // with channel.id, so the two must stay equal for now and next to appear.
            channel.epgChannelID = channel.id;
            channels << channel;
            m_ids << channel.id;
            // The running programme began 1200 seconds ago and ends in 1800, so it is 1200 of 3000
            // seconds, or 40 percent, through. The next one starts at the very second this one
            // ends, leaving no gap between now and next.
            programmes << RecordBuilders::programme(channel.id, Instant(now.secondsSince1970 - 1200),
                Instant(now.secondsSince1970 + 1800), QStringLiteral("Mittagsmagazin"));
            programmes << RecordBuilders::programme(channel.id, Instant(now.secondsSince1970 + 1800),
                Instant(now.secondsSince1970 + 3600), QStringLiteral("Schweiz am Mittag"));
        }

        std::shared_ptr<PlaybackEngine> engine;
        if (kind == Engine::real) {
            // Static, so the instance is created once, on the first real rig, and outlives the
            // rigs that use it. The dummy audio output lets VLC play on a machine without a sound
            // device.
            static const std::shared_ptr<VLCInstance> instance
                = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
            auto platform = std::make_unique<AVPlayerEngine>();
            // Fetched while the local pointer still holds the platform engine, because the hybrid
            // engine takes over ownership in the next statement. The raw pointer stays good only
            // as long as that engine lives.
            QMediaPlayer *player = platform->player();
            engine = std::make_shared<HybridPlaybackEngine>(
                std::move(platform), std::make_unique<VLCEngine>(instance, Clock::system()), player);
            engine->setMuted(true);
        } else {
            auto fake = std::make_unique<FakePlaybackEngine>();
            // Kept before ownership moves into the hybrid engine, because playFirst later needs
            // the fake itself to emit events. The two null arguments mean that the fake works
            // alone, with no second engine and no media player.
            m_fake = fake.get();
            engine = std::make_shared<HybridPlaybackEngine>(std::move(fake), nullptr, nullptr);
        }
        // No reconnects: a failure is final at once. No debounce: the manual clock stands.
        m_playback = std::make_shared<PlaybackController>(
            engine, ReconnectPolicy { 0, 6, 12, std::nullopt, 30 }, fixtures.clock, 0);
        const Profile profile { profileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
        auto guide = std::make_shared<FakeEPGRepository>();
        // Waited for here so that the guide already holds the programmes when the models are made
        // over it.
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
        // The order matters: the import must have finished before load() runs, so that the catalog
        // already holds the three channels the model is to list.
        awaitTask(m_catalog->importChannels(profileID, FakeStreams::of(channels)));
        awaitTask(m_model->load());
    }

    // Returns the rig of that kind, building it on first use. The search needs dynamic_cast
    // because the class has no Q_OBJECT macro, without which qobject_cast cannot be used. The new
    // rig is not leaked, since its constructor hands it to the keeper.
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
        // The rig serves every size of a shot: digits typed for the previous size go.
        m_model->cancelNumberEntry();
        // Playing starts asynchronously, so each step waits for the one before. With a fake engine
        // the event is sent only once the fake has something current, and the last wait lets the
        // controller leave idle, so that the scene loads with the buffering or failed state
        // already in place.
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
    // These two stores are made by their initializers before the constructor's body runs, which
    // fills them and passes them to the models.
    std::shared_ptr<FakeCatalogRepository> m_catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> m_credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<PlaybackController> m_playback;
    // Borrowed from the hybrid engine that owns it. It is null for the real kind, and playFirst
    // uses that to decide whether it has to emit an event itself.
    FakePlaybackEngine *m_fake = nullptr;
    EPGModel *m_epg = nullptr;
    LiveTVViewModel *m_model = nullptr;
};

// Property function of the player shots. It runs before the scene loads, so whatever `then` does
// to the model is already there when QML first reads it. `extra` adds switches of the scene; model
// and clock are inserted last and would replace entries of the same name.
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

// Until the picture shows a frame of the test stream. The buffering spinner in the middle would
// pass for one.
void waitForPicture(ScreenScene &scene)
{
    // The spinner is tested first, so no picture is grabbed while it shows; a scene without a
    // spinner counts as not buffering. After 20 seconds the wait gives up, its result is ignored,
    // and the shot is taken with whatever is on screen.
    ScreenScene::waitFor(
        [&scene] {
            const QQuickItem *spinner = scene.find(QStringLiteral("bufferingSpinner"));
            return (!spinner || !spinner->isVisible()) && ScreenScene::middleSpread(scene.grab()) > 60;
        },
        20000);
}

void openTrackMenu(ScreenScene &scene)
{
    waitForPicture(scene);
    QQuickItem *audio = scene.find(QStringLiteral("cornerMenus.audio"));
    // The button may exist while still hidden, and a click then would open nothing. If it does not
    // show within 20 seconds, the shot is taken without the menu.
    if (audio && ScreenScene::waitFor([audio] { return audio->isVisible(); }, 20000))
        scene.click(audio);
}

QVariantMap symbols(GalleryFixtures &)
{
    QStringList names = SymbolTable::shared().symbols();
    // Sorted so that the picture does not depend on the order in which the table lists its
    // symbols.
    names.sort();
    return { { QStringLiteral("symbols"), names } };
}

// A portal that takes its time: the sign-in stays busy for the picture.
class PendingPortal : public XtreamAuthenticating
{
public:
    QCoro::Task<XtreamAccountInfo> authenticate() const override
    {
        // The coroutine suspends instead of blocking, so the event loop goes on and the scene
        // keeps drawing while the sign-in is pending. An hour is far longer than a picture takes;
        // the empty account after it only satisfies the return type.
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return XtreamAccountInfo();
    }
};

// A playlist check that finishes at once without throwing, which makes every address count as
// readable.
QCoro::Task<> readablePlaylist(Url)
{
    co_return;
}

// The sign-in model over fakes, with a file import; `portal` answers every sign-in.
LoginViewModel *signInModel(GalleryFixtures &fixtures, std::shared_ptr<XtreamAuthenticating> portal)
{
    // A new model for each picture, owned by the keeper, so text or an error from one size or
    // appearance does not carry over into the next.
    auto *model = new LoginViewModel([portal](XtreamCredentials) { return portal; },
        std::make_shared<FakeCredentialStore>(), std::make_shared<FakeProfileRepository>(), &readablePlaylist,
        [](Url picked) { return picked; }, [](Profile) {}, &fixtures.keeper);
    return model;
}

QVariantMap signInEmpty(GalleryFixtures &fixtures)
{
    return { { QStringLiteral("model"),
        QVariant::fromValue<QObject *>(signInModel(fixtures, std::make_shared<FakeXtreamAuthenticator>())) } };
}

void fillPortalForm(LoginViewModel *model)
{
    model->setServer(QStringLiteral("http://tv.example.com:8080"));
    model->setUsername(QStringLiteral("anna.muster"));
    model->setPassword(QStringLiteral("geheim"));
}

LoginViewModel *loginOf(ScreenScene &scene)
{
    // The map stored the model as a plain QObject pointer; value() casts it back to the derived
    // class and gives null if the object is of another type.
    return scene.root()->property("model").value<LoginViewModel *>();
}

void signInFailed(ScreenScene &scene)
{
    LoginViewModel *model = loginOf(scene);
    fillPortalForm(model);
    model->submit();
    // submit() returns before the answer is in. Without this wait the picture could show the form
    // still busy instead of the error.
    ScreenScene::waitFor([model] { return model->stateKind() == LoginViewModel::StateKind::failed; });
}

QVariantMap signInRefused(GalleryFixtures &fixtures)
{
    auto portal = std::make_shared<FakeXtreamAuthenticator>();
    portal->failure = std::make_exception_ptr(XtreamError::invalidCredentials());
    return { { QStringLiteral("model"), QVariant::fromValue<QObject *>(signInModel(fixtures, portal)) },
        { QStringLiteral("cancellable"), true } };
}

QVariantMap signInPending(GalleryFixtures &fixtures)
{
    return { { QStringLiteral("model"),
        QVariant::fromValue<QObject *>(signInModel(fixtures, std::make_shared<PendingPortal>())) } };
}

void signInBusy(ScreenScene &scene)
{
    LoginViewModel *model = loginOf(scene);
    fillPortalForm(model);
    // No wait is needed here, because PendingPortal does not answer while the picture is taken.
    model->submit();
}

void playlistAddress(ScreenScene &scene)
{
    LoginViewModel *model = loginOf(scene);
    model->setMode(LoginViewModel::Mode::playlist);
    model->setPlaylistURL(QStringLiteral("https://listen.example.com/meine-sender.m3u8"));
    model->setSourceName(QStringLiteral("Wohnzimmer"));
    if (auto *file = scene.find(QStringLiteral("fileButton")))
        file->forceActiveFocus(Qt::TabFocusReason);
}

// Shared by the parental control, the catalog models and the movie import, so that the catalog
// finds the imported movies and the locks apply to the same profile.
const QUuid kGalleryProfile = QUuid::fromString(QStringLiteral("3f2a1b0c-9d8e-4f7a-8b6c-5d4e3f2a1b0c"));

// Parental control of a profile over a settings model and PIN store of fakes; with `pin`
// stored when given.
ParentalControl *parentalControl(GalleryFixtures &fixtures, const QString &pin)
{
    auto *settings
        = new SettingsModel(std::make_shared<FakeSettingsRepository>(), fixtures.clock, 0.4, &fixtures.keeper);
    auto pins = std::make_shared<FakePINStore>();
    // An empty text means that no PIN is stored at all, which is the state the shots without a PIN
    // and the sheet for creating one need.
    if (!pin.isEmpty())
        pins->setPIN(pin);
    return new ParentalControl(kGalleryProfile, settings, pins, fixtures.clock, &fixtures.keeper);
}

QVariantMap pinPrompt(GalleryFixtures &fixtures)
{
    ParentalControl *parental = parentalControl(fixtures, QStringLiteral("2468"));
    parental->requestUnlock();
    return { { QStringLiteral("parental"), QVariant::fromValue<QObject *>(parental) } };
}

void wrongPIN(ScreenScene &scene)
{
    auto *parental = scene.root()->property("parental").value<ParentalControl *>();
    // The stored PIN is 2468, so 1111 is refused and the prompt shows its error. The field is then
    // given the focus again for the picture.
    parental->unlock(QStringLiteral("1111"));
    if (auto *field = scene.find(QStringLiteral("pinField")))
        field->forceActiveFocus(Qt::OtherFocusReason);
}

VODCatalogModel *catalog(GalleryFixtures &fixtures, VODKind kind, const std::shared_ptr<VODRepository> &repository)
{
    Profile profile;
    profile.id = kGalleryProfile;
    profile.name = QStringLiteral("Zuhause");
    // The provider factory returns null, so the catalog has only the repository to take its items
    // from.
    return new VODCatalogModel(
        kind, profile, repository, std::make_shared<FakeCredentialStore>(),
        [](XtreamCredentials) -> std::shared_ptr<VODProviding> { return nullptr; }, [] { return false; },
        fixtures.clock, {}, &fixtures.keeper);
}

// The page over groups of every area: live groups as the live model lists them, movie groups
// from a stored catalog, no series.
QVariantMap parentalPage(GalleryFixtures &fixtures, const QString &pin, bool unlocked)
{
    ParentalControl *parental = parentalControl(fixtures, pin);
    if (unlocked) {
        // Unlocks with the very PIN stored above, then locks one live group and one movie group.
        // Both names occur in the lists built below, so the page shows locked groups beside open
        // ones.
        parental->unlock(pin);
        parental->setLocked(true, GroupArea::live, QStringLiteral("Erwachsene"));
        parental->setLocked(true, GroupArea::movie, QStringLiteral("Horror"));
    }
    auto *liveGroups = new RowList({}, &fixtures.keeper);
    QList<RowList::Row> rows;
    for (const QString &name : { QStringLiteral("Schweiz"), QStringLiteral("Sport"), QStringLiteral("Kinder"),
             QStringLiteral("Erwachsene") }) {
        RowList::Row row;
        // The name is both id and title, and it is also the name by which a group was locked
        // above.
        row.id = row.title = name;
        rows.append(row);
    }
    liveGroups->setRows(rows);
    auto repository = std::make_shared<FakeVODRepository>(fixtures.clock);
    QList<VODItem> movies;
    qint64 id = 1;
    for (const QString &group : { QStringLiteral("Komödie"), QStringLiteral("Horror"), QStringLiteral("Trickfilm") })
        movies.append(RecordBuilders::vodItem(VODKind::movie, id++, group));
    // Only movies are imported, with ids 1 to 3 and one group each. The series catalog below reads
    // the same repository and therefore stays empty.
    awaitTask(repository->importItems(kGalleryProfile, VODKind::movie, FakeStreams::of(movies)));
    return { { QStringLiteral("parental"), QVariant::fromValue<QObject *>(parental) },
        { QStringLiteral("liveGroups"), QVariant::fromValue<QObject *>(liveGroups) },
        { QStringLiteral("movies"), QVariant::fromValue<QObject *>(catalog(fixtures, VODKind::movie, repository)) },
        { QStringLiteral("series"), QVariant::fromValue<QObject *>(catalog(fixtures, VODKind::series, repository)) } };
}

QVariantMap parentalWithoutPIN(GalleryFixtures &fixtures)
{
    return parentalPage(fixtures, QString(), false);
}

QVariantMap parentalLocked(GalleryFixtures &fixtures)
{
    QVariantMap properties = parentalPage(fixtures, QStringLiteral("2468"), false);
    // The page asks at once; this shot shows the page itself, as after "Abbrechen".
    properties.value(QStringLiteral("parental")).value<ParentalControl *>()->setPromptingPIN(false);
    return properties;
}

QVariantMap parentalUnlocked(GalleryFixtures &fixtures)
{
    return parentalPage(fixtures, QStringLiteral("2468"), true);
}

// Opens the PIN sheet of that kind (1 create, 2 change, 3 remove, as the page counts them).
std::function<void(ScreenScene &)> pinSheet(int kind)
{
    // The kind is captured by value, because the returned function is kept in the table of shots
    // and runs long after this call has ended.
    return [kind](ScreenScene &scene) {
        if (auto *page = scene.find(QStringLiteral("parentalPage")))
            page->setProperty("sheet", kind);
        // Closes the PIN prompt the page may have raised on opening, which would otherwise lie
        // over the sheet.
        if (auto *parental = scene.root()->property("parental").value<ParentalControl *>())
            parental->setPromptingPIN(false);
    };
}

void parentalPageShown(ScreenScene &scene)
{
    // Cleared again after loading, because the page asks for the PIN as it opens, later than the
    // property function could prevent it.
    if (auto *parental = scene.root()->property("parental").value<ParentalControl *>())
        parental->setPromptingPIN(false);
}

// A channel logo served by the loopback server: white lettering on transparency, as logos come.
QVariantMap channelTiles(GalleryFixtures &fixtures)
{
    QImage logo(240, 96, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before painting. The shapes keep a
    // margin of 4 at both sides: the disc begins at x 4, and the bar ends at 100 + 136 = 236 of
    // 240.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFC, 0x5F, 0x39));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 8, 80, 80));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(100, 28, 136, 40), 8, 8);
    // Painting must be finished before the image is encoded below.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    fixtures.server.route(QStringLiteral("/logo/kanal-eins.png"), { .body = png });
    return { { QStringLiteral("logoURL"), fixtures.server.url(QStringLiteral("/logo/kanal-eins.png")).toString() },
        { QStringLiteral("now"), QVariant::fromValue<QObject *>(&fixtures.now) } };
}

// One profile's organization over fakes: a channel with its provider's name and three folders.
// The model stays until the gallery ends; each picture gets its own.
QVariantMap organization(GalleryFixtures &)
{
    Profile profile;
    profile.id = QUuid(QStringLiteral("{6f1c2a4e-0b7d-4c59-9a51-2d8e3f4b6a10}"));
    profile.name = QStringLiteral("Zuhause");
    Channel channel = RecordBuilders::channel(QStringLiteral("srf1"), QStringLiteral("Sport"));
    channel.name = QStringLiteral("Das Erste");
    auto catalog = std::make_shared<FakeCatalogRepository>();
    awaitTask(catalog->importChannels(profile.id, FakeStreams::of(QList<Channel> { channel })));
    auto store = std::make_shared<FakeOrganizationRepository>();
    for (const QString &name :
        { QStringLiteral("Kinder"), QStringLiteral("Sport & Spiel"), QStringLiteral("Abends") }) {
        ChannelFolder folder;
        folder.id = QUuid::createUuid();
        folder.name = name;
        awaitTask(store->saveFolder(folder, profile.id));
    }
    // Made only after the channel and the folders are stored, then reloaded to the end, so the
    // scene opens with all three folders in place. The application becomes its parent, since no
    // parent was given on construction.
    auto *model = new OrganizationModel(profile, store, catalog);
    model->setParent(QCoreApplication::instance());
    awaitTask(model->reload());
    return { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(model) } };
}

QQuickItem *menuItemAt(QObject *menu, int index)
{
    // The menu is a QML type reached only through its meta-object, so itemAt is called by name.
    // The item stays null if the call fails or the index has no item, and callers must test for
    // that.
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// The Menu key on the focused item opens its menu named "menu".
void openMenu(ScreenScene &scene)
{
    // The focus has to be set first, because the key goes to the item that holds it.
    focusAndHover(scene);
    scene.press(Qt::Key_Menu);
    QObject *menu = scene.findObject(QStringLiteral("menu"));
    // A popup's opened turns true only when its opening transition has ended, so the menu is not
    // caught halfway. A missing menu just lets the wait run out.
    ScreenScene::waitFor([&] { return menu && menu->property("opened").toBool(); });
}

// The menu as above, then down to its submenu and right into it, as the keyboard reaches it.
void openSubmenu(ScreenScene &scene)
{
    openMenu(scene);
    QObject *menu = scene.findObject(QStringLiteral("menu"));
    if (!menu)
        return;
    // Each step moves the selection down by one key press and looks whether the current item
    // carries a submenu; plain items have none. The limit of eight ends the search in a menu
    // without a submenu.
    for (int step = 0; step < 8; ++step) {
        scene.press(Qt::Key_Down);
        QQuickItem *current = menuItemAt(menu, menu->property("currentIndex").toInt());
        if (auto *submenu = current ? current->property("subMenu").value<QObject *>() : nullptr) {
            scene.press(Qt::Key_Right);
            ScreenScene::waitFor([&] { return submenu->property("opened").toBool(); });
            return;
        }
    }
}

QVariantMap storeFailure(GalleryFixtures &)
{
    // The error is made by hand, without any store failing, but both texts come from the program's
    // own functions, so the picture shows the wording a user would read.
    const StoreError error(StoreError::Case::openFailed, QStringLiteral("UserData"), QStringLiteral("open"));
    return { { QStringLiteral("failureText"), AppEnvironment::failureText(std::make_exception_ptr(error)) },
        { QStringLiteral("failureAdvice"), AppEnvironment::failureAdvice(std::make_exception_ptr(error)) } };
}

// A live portal profile over fake stores, in the window's root view.
QVariantMap liveShell(GalleryFixtures &fixtures)
{
    // The fixture owns the shell and the scene gets only a raw pointer, so the fixture is given to
    // the keeper to outlive the scene.
    auto *fixture
        = new ShellFixture({ ShellFixture::profileNamed(QStringLiteral("Zuhause")) }, fixtures.clock, &fixtures.keeper);
    return { { QStringLiteral("shell"), QVariant::fromValue(fixture->shell.get()) } };
}

AppShell *shellOf(ScreenScene &scene)
{
    AppShell *shell = scene.root()->property("shell").value<AppShell *>();
    // The tabs appear only some time after the shell is made, so callers wait here before they
    // reach into it.
    ScreenScene::waitFor([shell] { return shell->tabs() != nullptr; });
    return shell;
}

void sidebarForm(ScreenScene &scene)
{
    // Both forms are set explicitly, here and in tabBarForm, so neither shot depends on which one
    // is the default.
    shellOf(scene)->customization()->setUsesSidebar(true);
}

void tabBarForm(ScreenScene &scene)
{
    shellOf(scene)->customization()->setUsesSidebar(false);
}

void settingsOverATab(ScreenScene &scene)
{
    AppShell *shell = shellOf(scene);
    // A tab is chosen first so that the same page always lies behind the settings sheet.
    shell->tabs()->setSelection(QStringLiteral("live"));
    shell->tabs()->openSettingsSheet();
}

} // namespace

// Each entry gives name, scene type, property function and preparing function, and leaves the
// extra sizes empty. The name becomes part of the file name and is what the command line matches,
// so it must be unique; two shots of one name would overwrite each other's pictures. A scene type
// may serve several shots.
QList<GalleryShot> galleryShots()
{
    QList<GalleryShot> shots {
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
        { QStringLiteral("sign-in"), QStringLiteral("SignInShot"), signInEmpty, nothing },
        { QStringLiteral("sign-in-error"), QStringLiteral("SignInShot"), signInRefused, signInFailed },
        { QStringLiteral("sign-in-busy"), QStringLiteral("SignInShot"), signInPending, signInBusy },
        { QStringLiteral("sign-in-playlist"), QStringLiteral("SignInShot"), signInEmpty, playlistAddress },
        { QStringLiteral("pin-prompt"), QStringLiteral("PINPromptShot"), pinPrompt, nothing },
        { QStringLiteral("pin-prompt-wrong"), QStringLiteral("PINPromptShot"), pinPrompt, wrongPIN },
        { QStringLiteral("parental-no-pin"), QStringLiteral("ParentalShot"), parentalWithoutPIN, parentalPageShown },
        { QStringLiteral("parental-locked"), QStringLiteral("ParentalShot"), parentalLocked, parentalPageShown },
        { QStringLiteral("parental-unlocked"), QStringLiteral("ParentalShot"), parentalUnlocked, parentalPageShown },
        { QStringLiteral("pin-sheet-create"), QStringLiteral("ParentalShot"), parentalWithoutPIN, pinSheet(1) },
        { QStringLiteral("pin-sheet-change"), QStringLiteral("ParentalShot"), parentalUnlocked, pinSheet(2) },
        { QStringLiteral("pin-sheet-remove"), QStringLiteral("ParentalShot"), parentalUnlocked, pinSheet(3) },
        { QStringLiteral("channel-tiles"), QStringLiteral("ChannelTilesShot"), channelTiles, focusAndHover },
        { QStringLiteral("channel-menu"), QStringLiteral("ChannelMenuShot"), organization, openSubmenu },
        { QStringLiteral("group-menu"), QStringLiteral("GroupMenuShot"), organization, openMenu },
        { QStringLiteral("name-sheet"), QStringLiteral("NameSheetShot"), organization, nothing },
        { QStringLiteral("splash"), QStringLiteral("SplashShot"), none, nothing },
        { QStringLiteral("store-failure"), QStringLiteral("StoreFailureShot"), storeFailure, nothing },
        { QStringLiteral("shell-sidebar"), QStringLiteral("ShellShot"), liveShell, sidebarForm },
        { QStringLiteral("shell-tab-bar"), QStringLiteral("ShellShot"), liveShell, tabBarForm },
        { QStringLiteral("shell-settings"), QStringLiteral("ShellShot"), liveShell, settingsOverATab },
        { QStringLiteral("player-banner"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) { return playerScreen(f, PlayerShotRig::Engine::real); }, waitForPicture },
        { QStringLiteral("player-group"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                // Runs after playFirst, so there is a playing channel whose group can be changed.
                return playerScreen(
                    f, PlayerShotRig::Engine::real, [](LiveTVViewModel &model) { model.changeGroup(1); });
            },
            waitForPicture },
        { QStringLiteral("player-number-entry"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                return playerScreen(f, PlayerShotRig::Engine::real, [](LiveTVViewModel &model) {
                    // The digits are typed but not committed, so the picture shows an entry still
                    // open. playFirst cancels it before the next size, which would otherwise start
                    // with 1 and 2 already typed.
                    model.enterDigit(1);
                    model.enterDigit(2);
                });
            },
            waitForPicture },
        { QStringLiteral("player-number-message"), QStringLiteral("PlayerShot"),
            [](GalleryFixtures &f) {
                return playerScreen(f, PlayerShotRig::Engine::real, [](LiveTVViewModel &model) {
                    // The channels are numbered 1 to 3, so committing 42 finds none and leads to a
                    // message. The wait makes sure its text is there before the scene loads.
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
                // The empty braces stand for no extra step on the model, which playerScreen tests
                // for before calling.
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
    // The caller renders in the order of this list, even when names are given on the command line
    // in another order.
    shots += liveShots();
    shots += organizationShots();
    shots += homeShots();
    shots += libraryShots();
    shots += guideShots();
    shots += playerScreenShots();
    shots += settingsShots();
    shots += settingsPagesShots();
    return shots;
}
