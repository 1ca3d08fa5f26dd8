/*
 * Builds the gallery's pictures of the live TV screen, along with one of a small status dot.
 * liveScreenOf() fills fake stores with channels, logos and a guide, puts the models on top of
 * them and returns these as the properties of the screen. Each shot then has a function that
 * switches the mode, opens a group or raises a dialog and lets the screen settle before the
 * picture is taken. The models belong to the fixtures' keeper and live on after the page function
 * has returned. Several steps pick channels by their place in the table or by group name, so the
 * table, the page and the shot functions have to agree.
 */
#include "Network/Xtream/XtreamError.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "gallery/GalleryShots.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeLiveChannelProvider.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace {

// Channels, guide, credentials and the parental control all use this id, which is also that of the
// profile given to the models.
const QUuid kLiveProfile = QUuid::fromString(QStringLiteral("{7c3d2e1f-4a5b-4c6d-8e9f-0a1b2c3d4e5f}"));

// One row of the channel table. The texts are read as Latin-1, so they have to be plain ASCII: an
// umlaut saved as UTF-8 would turn into two wrong characters.
struct GalleryChannel
{
    // Also part of the logo's address and of the tile's name, as in "tile-srfzwei".
    const char *id;
    const char *name;
    const char *group;
    // Alpha comes first, so the leading FF makes the badge opaque.
    QRgb colour;
};

// A provider's catalog as it comes: groups of a few well-filled channels each.
const GalleryChannel kChannels[] = {
    { "srf1", "SRF 1", "Schweiz", 0xFFC8102E },
    { "srfzwei", "SRF zwei", "Schweiz", 0xFFD6402A },
    { "srfinfo", "SRF info", "Schweiz", 0xFF9E1B32 },
    { "rts1", "RTS 1", "Schweiz", 0xFF1F5FA8 },
    { "rsi1", "RSI LA 1", "Schweiz", 0xFF2E7D32 },
    { "tv24", "TV24", "Schweiz", 0xFF6A1B9A },
    { "3plus", "3+", "Schweiz", 0xFF00897B },
    { "eurosport1", "Eurosport 1", "Sport", 0xFF0D47A1 },
    { "bluesport", "blue Sport", "Sport", 0xFF1565C0 },
    { "mysports", "MySports", "Sport", 0xFFEF6C00 },
    { "sport1", "Sport1", "Sport", 0xFF283593 },
    { "dazn", "DAZN 1", "Sport", 0xFF212121 },
    { "tagesschau24", "tagesschau24", "Nachrichten", 0xFF0B3C7D },
    { "ntv", "n-tv", "Nachrichten", 0xFFC62828 },
    { "welt", "WELT", "Nachrichten", 0xFF37474F },
    { "bbcworld", "BBC World News", "Nachrichten", 0xFFAD1457 },
    { "kika", "KiKA", "Kinder", 0xFF43A047 },
    { "nick", "Nickelodeon", "Kinder", 0xFFFB8C00 },
    { "arte", "arte", "Dokumentationen", 0xFFE64A19 },
    { "natgeo", "National Geographic", "Dokumentationen", 0xFFF9A825 },
    { "zdfinfo", "ZDFinfo", "Dokumentationen", 0xFF455A64 },
    { "mtv", "MTV", "Musik", 0xFF8E24AA },
    { "radio3", "Radio SRF 3", "Musik", 0xFF00838F },
    { "kinowelt", "Kinowelt", "Filme & Serien", 0xFF5D4037 },
    { "sixx", "sixx", "Filme & Serien", 0xFFD81B60 },
};

// Ten titles for more channels than that; liveScreenOf() starts again from the front when it
// reaches the end.
const char *const kProgrammes[] = { "Tagesschau", "Meteo", "Kassensturz", "Super League", "Tennis: Australian Open",
    "Die Sendung mit der Maus", "Wissen hoch 2", "Tatort", "Puls", "Auf und davon" };

// A logo as channels bring them: a coloured badge with white lettering on transparency.
QByteArray logo(const GalleryChannel &channel)
{
    QImage image(320, 180, QImage::Format_ARGB32);
    // A new image has undefined pixels. Only the badge is painted below, so everything around it
    // has to be made transparent first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(channel.colour));
    painter.drawRoundedRect(QRectF(60, 40, 200, 100), 24, 24);
    QFont font;
    // Names of more than eight characters get the smaller type: "SRF zwei" has eight and stays at
    // 44, "Eurosport 1" has eleven and gets 30.
    font.setPixelSize(QString::fromLatin1(channel.name).size() > 8 ? 30 : 44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Uses the same rectangle as the badge, with word wrap, so a long name of two words can break
    // into two lines.
    painter.drawText(QRectF(60, 40, 200, 100), Qt::AlignCenter | Qt::TextWordWrap, QString::fromLatin1(channel.name));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Group names as many real playlists write them, an emoji in front of each.
QString withEmoji(const QString &group)
{
    static const QHash<QString, QString> names {
        { QStringLiteral("Schweiz"), QStringLiteral("📺 Schweiz") },
        { QStringLiteral("Sport"), QStringLiteral("⚽ Sport") },
        { QStringLiteral("Nachrichten"), QStringLiteral("📰 Nachrichten") },
        { QStringLiteral("Kinder"), QStringLiteral("🧸 Kinder") },
        { QStringLiteral("Dokumentationen"), QStringLiteral("🌍 Dokumentationen") },
        { QStringLiteral("Musik"), QStringLiteral("📻 Radio") },
        { QStringLiteral("Filme & Serien"), QStringLiteral("🎬 Filme & Serien") },
    };
    // A group missing from the table keeps its name. The lock in liveScreenOf() goes through the
    // same function, so channels and lock cannot end up with different names.
    return names.value(group, group);
}

// A live profile over fakes, with logos on the loopback server, now and next for every channel,
// two favourites, a folder, and the group "Kinder" locked behind a PIN; with `emoji`, the
// groups are named as withEmoji() writes them.
QVariantMap liveScreenOf(GalleryFixtures &fixtures, bool emoji)
{
    Profile profile { kLiveProfile, QStringLiteral("Zuhause"), ProfileKind::xtream, {} };
    auto catalog = std::make_shared<FakeCatalogRepository>();
    auto guide = std::make_shared<FakeEPGRepository>(fixtures.clock);
    QList<Channel> channels;
    QList<EPGProgramme> programmes;
    const Instant now = fixtures.clock->now();
    int index = 0;
    // Each channel gets a route for its logo, a catalog entry and two programmes. `index` counts
    // along to spread the start times and titles.
    for (const GalleryChannel &entry : kChannels) {
        const QString id = QString::fromLatin1(entry.id);
        const QString path = QStringLiteral("/logo/%1.png").arg(id);
        fixtures.server.route(path, { .body = logo(entry) });
        const QString group = QString::fromLatin1(entry.group);
        // No number is given here; the catalog assigns it on import. This is why the channel to be
        // played is read back from the catalog further down.
        Channel channel = RecordBuilders::channel(id, emoji ? withEmoji(group) : group, std::nullopt, id);
        channel.name = QString::fromLatin1(entry.name);
        channel.logoURL = Url::parse(fixtures.server.url(path).toString());
        channels.append(channel);
        // Starts lie between 10 and 45 minutes back, so an hour-long programme is still running on
        // every channel and the progress differs. Index 8 gives 10 + 7 * 2 = 24 minutes.
        const Instant start = now.addingSeconds(-60.0 * (10 + 7 * (index % 6)));
        programmes.append(RecordBuilders::programme(
            id, start, start.addingSeconds(3600), QString::fromLatin1(kProgrammes[index % std::size(kProgrammes)])));
        // The next programme follows without a gap. A step of three in a list of ten never lands
        // on the same title: index 8 shows "Puls" now and "Meteo" next.
        programmes.append(RecordBuilders::programme(id, start.addingSeconds(3600), start.addingSeconds(7200),
            QString::fromLatin1(kProgrammes[(index + 3) % std::size(kProgrammes)])));
        ++index;
    }
    // Both stores have to be filled before the models below load from them.
    awaitTask(catalog->importChannels(kLiveProfile, FakeStreams::of(channels)));
    awaitTask(guide->importProgrammes(kLiveProfile, FakeStreams::of(programmes)));

    auto credentials = std::make_shared<FakeCredentialStore>();
    credentials->saveCredentials(RecordBuilders::portal(), kLiveProfile);
    auto provider = std::make_shared<FakeLiveChannelProvider>();
    // Every fetch from this provider is set to fail as if the login were wrong. refreshAlert()
    // relies on that for its message, while the channels on the screen come from the catalog.
    provider->failure = std::make_exception_ptr(XtreamError::invalidCredentials());
    // The controller and the view model share this one engine.
    auto engine = std::make_shared<FakePlaybackEngine>(fixtures.clock);
    auto playback = std::make_shared<PlaybackController>(
        engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, fixtures.clock, 0.4);
    // The guide provider is created once with the function and captured in it, so each call
    // returns the same object.
    auto *epg = new EPGModel(
        profile, guide, catalog, credentials,
        [guideProvider = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guideProvider; },
        EPGModel::PlaylistProviderFactory(), fixtures.clock, EPGModel::kStaleAfter, [] { return 0.0; },
        &fixtures.keeper);
    // The two coroutines at the end answer without a time zone and without account details, so
    // nothing is asked of a server.
    auto *live = new LiveTVViewModel(
        profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
        [provider](const XtreamCredentials &) { return provider; }, playback, engine, epg, [] { return false; },
        [] { return false; }, fixtures.clock, nullptr,
        [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
        [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; },
        &fixtures.keeper);
    // The channels are loaded before one of them, Eurosport 1 at index 7, is played.
    awaitTask(live->load());
    // As the catalog numbered it.
    if (const std::optional<Channel> last = awaitTask(catalog->channel(channels.at(7).id, kLiveProfile)))
        live->play(*last, {}, false);

    auto store = std::make_shared<FakeOrganizationRepository>();
    auto *organization = new OrganizationModel(profile, store, catalog, &fixtures.keeper);
    awaitTask(organization->reload());
    // SRF 1, tagesschau24, arte and blue Sport, by their place in the table. An index must not
    // appear twice, since a second toggle would take the favourite away again.
    for (int favourite : { 0, 12, 18, 8 })
        awaitTask(organization->toggleFavorite(channels.at(favourite)));
    // The folder is made with National Geographic in it and then gets SRF info, Kinowelt and n-tv.
    // It is the only folder, so first() finds it.
    awaitTask(organization->createFolder(QStringLiteral("Abends"), channels.at(19)));
    for (int member : { 2, 23, 13 })
        awaitTask(organization->addToFolder(channels.at(member), organization->folders().first()));

    auto *settings
        = new SettingsModel(std::make_shared<FakeSettingsRepository>(), fixtures.clock, 0.4, &fixtures.keeper);
    // The group is locked between unlock() and lockNow(), so the screen starts with the control
    // closed. The PIN given to unlock() has to be the one stored just before.
    auto pins = std::make_shared<FakePINStore>();
    pins->setPIN(QStringLiteral("2468"));
    auto *parental = new ParentalControl(kLiveProfile, settings, pins, fixtures.clock, &fixtures.keeper);
    parental->unlock(QStringLiteral("2468"));
    // The lock goes by the group's name, so it has to be written just as the channels carry it,
    // with or without the emoji.
    parental->setLocked(true, GroupArea::live, emoji ? withEmoji(QStringLiteral("Kinder")) : QStringLiteral("Kinder"));
    parental->lockNow();

    // refreshAlert() reaches the view model through the view's "model". The guide model is not
    // passed on its own, as the view model already has it.
    return { { QStringLiteral("model"), QVariant::fromValue<QObject *>(live) },
        { QStringLiteral("parental"), QVariant::fromValue<QObject *>(parental) },
        { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization) },
        { QStringLiteral("settings"), QVariant::fromValue<QObject *>(settings) },
        { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&fixtures.now) } };
}

QVariantMap liveScreen(GalleryFixtures &fixtures)
{
    return liveScreenOf(fixtures, false);
}

QVariantMap emojiLiveScreen(GalleryFixtures &fixtures)
{
    return liveScreenOf(fixtures, true);
}

// Callers test the result and leave out their step when the view is not there.
QQuickItem *liveView(ScreenScene &scene)
{
    return scene.find(QStringLiteral("liveTVView"));
}

// Rows read and logos fetched before the picture.
void settle(ScreenScene &scene)
{
    // Nothing tells when the last logo has been drawn, so this waits out its full time while
    // events are handled.
    ScreenScene::waitFor([] { return false; }, 700);
    Q_UNUSED(scene);
}

// The view starts in this mode, so there is nothing to switch.
void channelsMode(ScreenScene &scene)
{
    settle(scene);
}

void categoriesMode(ScreenScene &scene)
{
    if (QQuickItem *view = liveView(scene)) {
        view->setProperty("mode", 1);
        // The tiles appear only after the mode has changed, so the screen settles once before the
        // tile is looked up and once more after it has the focus.
        settle(scene);
        if (auto *tile = scene.find(QStringLiteral("category-Sport")))
            tile->forceActiveFocus(Qt::TabFocusReason);
    }
    settle(scene);
}

void categoryPage(ScreenScene &scene)
{
    if (QQuickItem *view = liveView(scene)) {
        view->setProperty("mode", 1);
        // The function is called by name, and the argument types have to match its declaration.
        // With other types the call fails at run time and the page stays closed.
        QMetaObject::invokeMethod(
            view, "openGroup", Q_ARG(QString, QStringLiteral("Schweiz")), Q_ARG(QVariant, QVariant(7)));
    }
    settle(scene);
    // Looked up after settling, because the tile belongs to the page that has just been opened.
    if (auto *tile = scene.find(QStringLiteral("tile-srfzwei")))
        tile->forceActiveFocus(Qt::TabFocusReason);
    settle(scene);
}

// Every group's tile, its name with the emoji in front.
void emojiCategories(ScreenScene &scene)
{
    // No tile is focused here, so every group's name is seen in its plain state.
    if (QQuickItem *view = liveView(scene))
        view->setProperty("mode", 1);
    settle(scene);
}

void refreshAlert(ScreenScene &scene)
{
    settle(scene);
    if (QQuickItem *view = liveView(scene)) {
        auto *live = view->property("model").value<LiveTVViewModel *>();
        // The catalog's refresh alone: the guide keeps its programmes for the picture.
        QCoro::Task<> refreshing = live->refresh();
        // The refresh is started but not awaited. The wait ends as soon as the failure set on the
        // provider has become a message, and the task is kept in a variable until then.
        ScreenScene::waitFor([live] { return !live->errorMessage().isEmpty(); });
    }
    settle(scene);
}

void signOut(ScreenScene &scene)
{
    settle(scene);
    // Only opens the question; no answer is given, so the profile stays signed in for the picture.
    if (QQuickItem *view = liveView(scene))
        QMetaObject::invokeMethod(view, "confirmSignOut");
    settle(scene);
}

// For a screen that needs no properties from its page function.
QVariantMap none(GalleryFixtures &)
{
    return {};
}

void hoverDot(ScreenScene &scene)
{
    if (auto *hovered = scene.find(QStringLiteral("hovered")))
        scene.hover(hovered);
    // The pointer stays on the dot while this runs, so whatever appears on hovering has time to
    // show.
    ScreenScene::waitFor([] { return false; }, 900);
}

} // namespace

QList<GalleryShot> liveShots()
{
    // Only the emoji shot uses the page with changed group names. The others look up "Sport" or
    // "Schweiz" as the table writes them and would not find them there.
    return {
        { QStringLiteral("live-channels"), QStringLiteral("LiveShot"), liveScreen, channelsMode },
        { QStringLiteral("live-categories"), QStringLiteral("LiveShot"), liveScreen, categoriesMode },
        { QStringLiteral("live-emoji-groups"), QStringLiteral("LiveShot"), emojiLiveScreen, emojiCategories },
        { QStringLiteral("live-category-page"), QStringLiteral("LiveShot"), liveScreen, categoryPage },
        { QStringLiteral("live-refresh-alert"), QStringLiteral("LiveShot"), liveScreen, refreshAlert },
        { QStringLiteral("live-sign-out"), QStringLiteral("LiveShot"), liveScreen, signOut },
        { QStringLiteral("live-status-dot"), QStringLiteral("StatusDotShot"), none, hoverDot },
    };
}
