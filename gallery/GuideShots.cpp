#include "Core/Runtime/Text.h"
#include "Network/Guide/XMLTVParser.h"
#include "Player/Controller/PlaybackController.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Guide/GuideViewModel.h"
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
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QFile>
#include <QQuickItem>
#include <QTimeZone>

namespace {

const QUuid kGuideProfile = QUuid::fromString(QStringLiteral("7d1c2b3a-4e5f-4a6b-9c8d-0e1f2a3b4c5d"));
// Sunday 23 August 2026, 18:40 UTC (20:40 in Zurich): inside the days the real guide covers.
const Instant kGuideNow(1'787'510'400);

Profile guideProfile()
{
    Profile profile;
    profile.id = kGuideProfile;
    profile.name = QStringLiteral("Zuhause");
    profile.kind = ProfileKind::xtream;
    return profile;
}

// The group of a channel of the real guide by its channel number.
QString groupOf(qint64 number)
{
    if (number >= 700)
        return QStringLiteral("Kinder & Musik");
    if (number >= 600)
        return QStringLiteral("Nachrichten");
    if (number >= 500)
        return QStringLiteral("Sport");
    if (number >= 400)
        return QStringLiteral("Filme");
    return QStringLiteral("Unterhaltung");
}

// The channels and programmes of a real published guide (tests/data/real, 80 channels, about
// 10,000 programmes); every channel has a week of archive except the sports channels.
struct RealGuide
{
    QList<Channel> channels;
    QList<EPGProgramme> programmes;
};

RealGuide readRealGuide()
{
    RealGuide guide;
    QFile file(QStringLiteral(ONDIVO_SOURCE_DIR "/tests/data/real/xmltv/i.mjh.nz_Foxtel_epg.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return guide;
    const QByteArray document = file.readAll();
    // The guide's channel numbers are not part of the parser's records; they are read beside it.
    QHash<QString, qint64> numbers;
    qint64 position = 0;
    const QByteArray open = QByteArrayLiteral("<channel id=\"");
    while ((position = document.indexOf(open, position)) >= 0) {
        const qint64 idStart = position + open.size();
        const qint64 idEnd = document.indexOf('"', idStart);
        const qint64 close = document.indexOf("</channel>", idEnd);
        const qint64 lcn = document.indexOf("<lcn>", idEnd);
        if (lcn >= 0 && lcn < close) {
            const qint64 lcnEnd = document.indexOf("</lcn>", lcn);
            numbers.insert(Text::fromUtf8(document.mid(idStart, idEnd - idStart)),
                document.mid(lcn + 5, lcnEnd - lcn - 5).toLongLong());
        }
        position = idEnd;
    }
    XMLTVParser::parse(
        document,
        [&](EPGChannel channel) {
            const qint64 number = numbers.value(channel.id, 900 + guide.channels.size());
            Channel made;
            made.id = QStringLiteral("foxtel-") + channel.id;
            made.name = channel.displayName;
            made.source = ChannelSource::xtream(numbers.value(channel.id, 0));
            made.groupName = groupOf(number);
            made.epgChannelID = channel.id;
            made.sourceNumber = number;
            if (made.groupName != QStringLiteral("Sport"))
                made.archiveDays = 7;
            guide.channels.append(made);
        },
        [&](EPGProgramme programme) { guide.programmes.append(programme); });
    std::sort(guide.channels.begin(), guide.channels.end(),
        [](const Channel &a, const Channel &b) { return *a.sourceNumber < *b.sourceNumber; });
    return guide;
}

// What the grid needs of the live model, over the gallery's stores: the archive rule on the
// shot's clock; playing does nothing in a picture.
class GallerySource : public LiveGuideSource
{
public:
    QList<ChannelGroup> listed;
    std::shared_ptr<CatalogRepository> store;
    std::shared_ptr<Clock> clock;
    EPGModel *guide = nullptr;

    QList<ChannelGroup> groups() const override { return listed; }
    QUuid profileID() const override { return kGuideProfile; }
    std::shared_ptr<CatalogRepository> catalog() const override { return store; }
    EPGModel *epg() const override { return guide; }
    void play(const Channel &, const QList<Channel> &) override { }
    bool canCatchUp(const Channel &channel, const EPGProgramme &programme) const override
    {
        const Instant now = clock->now();
        return channel.hasArchive() && programme.start <= now
            && programme.stop > now.addingSeconds(-double(*channel.archiveDays) * 86400);
    }
    QCoro::Task<> playCatchup(EPGProgramme, Channel) override { co_return; }
};

// The stores of the real guide, once per gallery run.
struct GuideStores
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kGuideNow);
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>(clock);
    std::shared_ptr<FakeEPGRepository> programmes = std::make_shared<FakeEPGRepository>(clock);
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
};

GuideStores &guideStores()
{
    static GuideStores *stores = [] {
        auto *made = new GuideStores;
        const RealGuide guide = readRealGuide();
        awaitTask(made->catalog->importChannels(kGuideProfile, FakeStreams::of(guide.channels)));
        awaitTask(made->programmes->importProgrammes(kGuideProfile, FakeStreams::of(guide.programmes)));
        return made;
    }();
    return *stores;
}

EPGModel *guideModel(GalleryFixtures &fixtures)
{
    GuideStores &stores = guideStores();
    auto provider = std::make_shared<FakeEPGProvider>();
    return new EPGModel(
        guideProfile(), stores.programmes, stores.catalog, stores.credentials,
        [provider](const XtreamCredentials &) { return provider; }, EPGModel::PlaylistProviderFactory(), stores.clock,
        EPGModel::kStaleAfter, [] { return 0.0; }, &fixtures.keeper);
}

OrganizationModel *organizationModel(GalleryFixtures &fixtures)
{
    auto *organization = new OrganizationModel(
        guideProfile(), std::make_shared<FakeOrganizationRepository>(), guideStores().catalog, &fixtures.keeper);
    awaitTask(organization->reload());
    return organization;
}

QVariantMap guide(GalleryFixtures &fixtures)
{
    GuideStores &stores = guideStores();
    EPGModel *epg = guideModel(fixtures);
    OrganizationModel *organization = organizationModel(fixtures);
    auto source = std::make_shared<GallerySource>();
    source->store = stores.catalog;
    source->clock = stores.clock;
    source->guide = epg;
    source->listed = awaitTask(stores.catalog->groups(kGuideProfile));
    auto *model = new GuideViewModel(
        source, stores.clock, [](const ChannelGroup &) { return true; }, [](const Channel &) { return true; },
        &fixtures.keeper);
    model->setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Zurich")));
    model->setChannelNamer([organization](const Channel &channel) { return organization->displayName(channel); });
    auto *settings = new SettingsModel(std::make_shared<FakeSettingsRepository>(), stores.clock, 0.4, &fixtures.keeper);
    auto *parental = new ParentalControl(
        kGuideProfile, settings, std::make_shared<FakePINStore>(), stores.clock, &fixtures.keeper);
    auto *now = new ViewClock(stores.clock, &fixtures.keeper);
    return { { QStringLiteral("model"), QVariant::fromValue<QObject *>(model) },
        { QStringLiteral("epg"), QVariant::fromValue<QObject *>(epg) },
        { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization) },
        { QStringLiteral("parental"), QVariant::fromValue<QObject *>(parental) },
        { QStringLiteral("clock"), QVariant::fromValue<QObject *>(now) } };
}

GuideViewModel *guideOf(ScreenScene &scene)
{
    return scene.root()->property("model").value<GuideViewModel *>();
}

// The grid once its programmes are there, with the keyboard on a programme of the second row.
void guideLoaded(ScreenScene &scene)
{
    GuideViewModel *model = guideOf(scene);
    ScreenScene::waitFor([model] { return !model->programmes().isEmpty(); });
    ScreenScene::waitFor([&scene] { return scene.find(QStringLiteral("cell_foxtel-F1S_0")) != nullptr; });
    scene.press(Qt::Key_Down);
    scene.press(Qt::Key_Right);
    scene.press(Qt::Key_Right);
}

void guideGroupMenu(ScreenScene &scene)
{
    guideLoaded(scene);
    if (auto *button = scene.find(QStringLiteral("groupMenuButton")))
        scene.click(button);
    QObject *menu = scene.findObject(QStringLiteral("groupMenu"));
    ScreenScene::waitFor([&] { return menu && menu->property("opened").toBool(); });
}

// Opens the sheet of a programme of the first channel that has one: over (-1), airing (0) or
// still to come (1).
std::function<void(ScreenScene &)> guideSheet(int when)
{
    return [when](ScreenScene &scene) {
        guideLoaded(scene);
        GuideViewModel *model = guideOf(scene);
        const Instant now = guideStores().clock->now();
        for (const Channel &channel : model->channels()) {
            for (const EPGProgramme &programme : model->programmesFor(channel)) {
                const int state = programme.stop <= now ? -1 : (programme.start > now ? 1 : 0);
                if (state != when || programme.start < model->windowStart().addingSeconds(-7200))
                    continue;
                QMetaObject::invokeMethod(scene.find(QStringLiteral("guideView")), "openProgramme",
                    Q_ARG(QString, channel.id), Q_ARG(double, programme.start.secondsSince1970));
                QObject *sheet = scene.findObject(QStringLiteral("programmeDetail"));
                ScreenScene::waitFor([sheet] { return sheet && sheet->property("opened").toBool(); });
                return;
            }
        }
    };
}

QCoro::Task<std::optional<QTimeZone>> noZone(XtreamCredentials)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<XtreamAccountInfo>> noAccount(XtreamCredentials)
{
    co_return std::nullopt;
}

QVariantMap channelNumbers(GalleryFixtures &fixtures)
{
    GuideStores &stores = guideStores();
    auto engine = std::make_shared<FakePlaybackEngine>(stores.clock);
    auto controller = std::make_shared<PlaybackController>(
        engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, stores.clock, 0.4);
    auto provider = std::make_shared<FakeLiveChannelProvider>();
    auto *live = new LiveTVViewModel(
        guideProfile(), stores.catalog, std::make_shared<FakeProfileRepository>(), stores.credentials,
        [provider](const XtreamCredentials &) { return provider; }, controller, engine, guideModel(fixtures),
        [] { return false; }, [] { return false; }, stores.clock, LiveTVViewModel::PlaylistSourceFactory(), noZone,
        noAccount, &fixtures.keeper);
    awaitTask(live->load());
    return { { QStringLiteral("live"), QVariant::fromValue<QObject *>(live) },
        { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organizationModel(fixtures)) } };
}

void numbersFound(ScreenScene &scene)
{
    QQuickItem *field = scene.find(QStringLiteral("searchField"));
    if (!field)
        return;
    field->forceActiveFocus(Qt::MouseFocusReason);
    scene.type(QStringLiteral("fox"));
    ScreenScene::waitFor([&scene] { return scene.find(QStringLiteral("result_foxtel-FOX")) != nullptr; });
    scene.press(Qt::Key_Down);
}

void numberDialog(ScreenScene &scene)
{
    numbersFound(scene);
    scene.press(Qt::Key_Return);
    QObject *dialog = scene.findObject(QStringLiteral("numberDialog"));
    ScreenScene::waitFor([dialog] { return dialog && dialog->property("opened").toBool(); });
}

} // namespace

QList<GalleryShot> guideShots()
{
    return {
        { QStringLiteral("guide"), QStringLiteral("GuideShot"), guide, guideLoaded },
        { QStringLiteral("guide-group-menu"), QStringLiteral("GuideShot"), guide, guideGroupMenu },
        { QStringLiteral("guide-sheet-past"), QStringLiteral("GuideShot"), guide, guideSheet(-1) },
        { QStringLiteral("guide-sheet-now"), QStringLiteral("GuideShot"), guide, guideSheet(0) },
        { QStringLiteral("guide-sheet-future"), QStringLiteral("GuideShot"), guide, guideSheet(1) },
        { QStringLiteral("channel-numbers"), QStringLiteral("ChannelNumbersShot"), channelNumbers, numbersFound },
        { QStringLiteral("channel-number-dialog"), QStringLiteral("ChannelNumbersShot"), channelNumbers, numberDialog },
    };
}
