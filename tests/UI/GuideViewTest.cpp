/*
 * Exercises the programme guide page end to end: the real QML view runs over the real guide, EPG,
 * settings, parental and organization models, while storage, network, clock and live playback are
 * test doubles. Before every test, init() fills the doubles with one evening of programmes and
 * wires the models; the test then calls show() to load the page and drives it with clicks and
 * keys. Programme reads pass through a gate that can hold them back, and playback requests end up
 * as strings in a list. Since the page reacts asynchronously, checks mostly poll with a wait
 * before comparing. Teardown runs from the scene back to the models it uses, because several of
 * them are joined by raw pointers.
 */
#include "UI/Guide/EPGModel.h"
#include "UI/Guide/GuideViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QCoro/QCoroSignal>
#include <QFontMetricsF>
#include <QLocale>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{5e0c6a2b-81f4-4d0e-9a57-3c1b2d4e6f70}"));

// Holds the guide's window reads until the test lets each one through, so that a test decides
// in which order overlapping reads end.
class WindowGate : public QObject
{
    Q_OBJECT

public:
    // Sets the flag before emitting, so whatever the signal resumes already sees the gate as open.
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Stands between EPGModel and the fake store. Everything is forwarded unchanged except
// programmes(), which can be suspended, so a test can look at the page while a read is still
// pending.
class GatedGuide : public EPGRepository
{
public:
    std::shared_ptr<FakeEPGRepository> store = std::make_shared<FakeEPGRepository>();
    // Looked at when a read begins. Turning it off lets later reads through at once, but a read
    // that is already held stays held until its own gate opens.
    bool holds = false;
    // The window start of every held read, with its gate.
    QList<std::pair<Instant, std::shared_ptr<WindowGate>>> held;

    QCoro::Task<> importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes) override
    {
        return store->importProgrammes(profileID, std::move(programmes));
    }
    // The parameters are taken by value, which matters here: a coroutine keeps its own copies of
    // them, so they are still valid when the read resumes long after the caller's expression has
    // ended.
    QCoro::Task<QList<EPGProgramme>> programmes(
        QUuid profileID, QStringList channelIDs, Instant from, Instant to) override
    {
        if (holds) {
            auto gate = std::make_shared<WindowGate>();
            // Appended before the suspension, so a test that sees the entry in held finds a read
            // already waiting on its gate. Entries stay in request order and are not removed when
            // their gate opens, so held[0] is the oldest read since init().
            held.append({ from, gate });
            co_await qCoro(gate.get(), &WindowGate::opened);
        }
        // The store is queried only after the gate has opened, so a held read returns what the
        // store contains at that later moment.
        co_return co_await store->programmes(profileID, channelIDs, from, to);
    }
    QCoro::Task<QHash<QString, NowNext>> nowNext(QUuid profileID, QStringList channelIDs, Instant at) override
    {
        return store->nowNext(profileID, channelIDs, at);
    }
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override { return store->lastUpdated(profileID); }
    QCoro::Task<> deleteAll(QUuid profileID) override { return store->deleteAll(profileID); }
    QCoro::Task<QList<EPGProgramme>> searchProgrammes(
        QUuid profileID, QString query, Instant from, Instant to, qint64 limit) override
    {
        return store->searchProgrammes(profileID, query, from, to, limit);
    }
};

// The live model as far as the grid reaches it: the catch-up rule on the test's clock, and what
// it was asked to play, with whether the programme sheet was still open at that moment.
class RecordingLive : public LiveGuideSource
{
public:
    QList<ChannelGroup> listed;
    std::shared_ptr<FakeCatalogRepository> store = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<Clock> clock;
    // Not owned. init() points it at the test's EPGModel, which has to exist before the guide
    // model is built over this source.
    EPGModel *guide = nullptr;
    // Asked at the moment something is played. The default answers false, so entries carry no
    // suffix unless a test installs its own check.
    std::function<bool()> sheetOpen = [] { return false; };
    // One entry for each playback request, in order: "s1 live of 3" for channel s1 with a queue of
    // three channels, "s1 from Fussball" for a catch-up, and " (sheet open)" at the end if the
    // programme sheet was still visible.
    QStringList played;

    QList<ChannelGroup> groups() const override { return listed; }
    QUuid profileID() const override { return kProfileID; }
    std::shared_ptr<CatalogRepository> catalog() const override { return store; }
    EPGModel *epg() const override { return guide; }
    void play(const Channel &channel, const QList<Channel> &queue) override
    {
        played.append(channel.id + QStringLiteral(" live of ") + QString::number(queue.size()) + state());
    }
    // A programme qualifies once it has begun and as long as its end lies inside the archive. With
    // one archive day and the clock at 20:10, Vorbericht (ended 19:45) and Fussball (airing)
    // qualify, Tennis (from 21:00) does not, and a programme that ended at 20:10 the day before is
    // just out, because the comparison is strict. hasArchive() comes first so that archiveDays is
    // read only for channels that report an archive.
    bool canCatchUp(const Channel &channel, const EPGProgramme &programme) const override
    {
        const Instant now = clock->now();
        return channel.hasArchive() && programme.start <= now
            && programme.stop > now.addingSeconds(-double(*channel.archiveDays) * 86400);
    }
    // Records the request and finishes without suspending, so the caller never has to wait for a
    // playback to end.
    QCoro::Task<> playCatchup(EPGProgramme programme, Channel channel) override
    {
        played.append(channel.id + QStringLiteral(" from ") + programme.title + state());
        co_return;
    }

private:
    QString state() const { return sheetOpen() ? QStringLiteral(" (sheet open)") : QString(); }
};

// Builds a channel of the group "Sport" with one day of archive, which is what makes its past and
// airing programmes eligible for catch-up. Passing no guideID gives a channel that no programme
// can be matched to.
Channel sportChannel(const QString &id, qint64 number, std::optional<QString> guideID, const QString &name)
{
    Channel made = channel(id, QStringLiteral("Sport"), number, guideID, name);
    made.archiveDays = 1;
    return made;
}

} // namespace

// The guide grid over its real models, the programmes of a fixed evening and a manual clock at
// 20:10, so that the window runs from 19:30 to 22:30.
class GuideViewTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the models, the live double and the view clock, so advancing it moves the time for
    // all of them together.
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<RecordingLive> m_live;
    // Kept as the concrete type so that tests can reach holds and held; EPGModel receives the same
    // object as its repository.
    std::shared_ptr<GatedGuide> m_programmes;
    std::unique_ptr<EPGModel> m_epg;
    std::unique_ptr<GuideViewModel> m_model;
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<ParentalControl> m_parental;
    std::unique_ptr<OrganizationModel> m_organization;
    std::unique_ptr<ViewClock> m_viewClock;
    // Created by show(), not by init(), so a test can choose the window size and start recording
    // messages before any QML is loaded.
    std::unique_ptr<ScreenScene> m_scene;
    // The groups the grid may show.
    QStringList m_allowedGroups;

    ScreenScene &scene() { return *m_scene; }

    // Loads the page and returns once it is ready to be driven. The models are handed over as
    // plain QObject pointers, so they must outlive the scene.
    void show(QSize size = QSize(1280, 720))
    {
        m_scene = std::make_unique<ScreenScene>(size);
        QVERIFY(scene().load(QStringLiteral("Ondivo.Guide"), QStringLiteral("GuideView"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(m_model.get()) },
                { QStringLiteral("epg"), QVariant::fromValue<QObject *>(m_epg.get()) },
                { QStringLiteral("organization"), QVariant::fromValue<QObject *>(m_organization.get()) },
                { QStringLiteral("parental"), QVariant::fromValue<QObject *>(m_parental.get()) },
                { QStringLiteral("clock"), QVariant::fromValue<QObject *>(m_viewClock.get()) } }));
        QVERIFY2(scene().errors().isEmpty(), qPrintable(scene().errors()));
        // As the live tab gives the page the keyboard.
        scene().root()->forceActiveFocus(Qt::OtherFocusReason);
        // Three rows are the three Sport channels; n1 belongs to News, which the group filter does
        // not let through yet.
        QVERIFY(ScreenScene::waitFor([&] { return m_model->channelRows()->count() == 3; }));
        // Rows appear before their programmes have been read, so the first cell of s1 is the sign
        // that the window's data has arrived.
        QVERIFY(ScreenScene::waitFor([&] { return scene().find(QStringLiteral("cell_s1_0")) != nullptr; }));
    }

    QQuickItem *item(const QString &name) { return scene().find(name); }
    // False for a missing item as well as for a hidden one, so it can be polled while delegates
    // are being created.
    bool shown(const QString &name)
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Sheets are popups, not items.
    bool open(const QString &name)
    {
        QObject *found = scene().findObject(name);
        return found && found->property("visible").toBool();
    }
    // Returns an empty string while the cell does not exist, which lets the waits compare against
    // a title without checking for the item first.
    QString titleOfCell(const QString &name)
    {
        QQuickItem *cell = item(name);
        return cell ? cell->property("title").toString() : QString();
    }
    // The titles of the cells a row shows, left to right.
    QStringList shownTitles(const QString &rowID)
    {
        QStringList titles;
        // Delegates hang in the item tree, not below their view as QObjects.
        QList<QQuickItem *> cells;
        // Walks the visual tree with an explicit stack, starting at the row's item, so the row has
        // to exist. Hidden cells are left out, since a row may keep cell items that currently show
        // nothing.
        QList<QQuickItem *> pending { item(QStringLiteral("row_") + rowID) };
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeLast();
            if (next->objectName().startsWith(QStringLiteral("cell_")) && next->isVisible())
                cells.append(next);
            pending.append(next->childItems());
        }
        // The walk yields cells in stack order, not in screen order, so they are sorted by their x
        // position before the titles are read.
        std::sort(cells.begin(), cells.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
        for (QQuickItem *cell : cells)
            titles.append(cell->property("title").toString());
        return titles;
    }
    double timelineWidth() { return scene().root()->property("timelineWidth").toDouble(); }
    int focusRow() { return scene().root()->property("focusRow").toInt(); }
    int focusCell() { return scene().root()->property("focusCell").toInt(); }
    bool focusInTimeline() { return scene().root()->property("focusInTimeline").toBool(); }
    // The entries of the group menu, opened from its button.
    QStringList groupMenuEntries()
    {
        scene().click(item(QStringLiteral("groupMenuButton")));
        QObject *menu = scene().findObject(QStringLiteral("groupMenu"));
        // The menu is usable only once it has fully opened. If that fails, the returned marker
        // matches no expected list, so the caller's comparison fails with a readable reason.
        if (!menu || !ScreenScene::waitFor([&] { return menu->property("opened").toBool(); }))
            return { QStringLiteral("(no menu)") };
        QStringList entries;
        for (int index = 0; index < menu->property("count").toInt(); ++index) {
            QQuickItem *entry = nullptr;
            // The entries are reached through the meta-object system, because the menu is known
            // here only as a QObject.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
            // A missing entry becomes an empty string instead of being skipped, so the list keeps
            // its length and positions.
            entries.append(entry ? entry->property("text").toString() : QString());
        }
        return entries;
    }
    // Finds an entry by its text in the menu as it stands and does not open it, so
    // groupMenuEntries() has to run first. Returns null if the menu has not been created or no
    // entry has that text.
    QQuickItem *groupMenuEntry(const QString &text)
    {
        QObject *menu = scene().findObject(QStringLiteral("groupMenu"));
        for (int index = 0; menu && index < menu->property("count").toInt(); ++index) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
            if (entry && entry->property("text").toString() == text)
                return entry;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Runs once, before the first test. The default locale applies to the whole process, and
    // fixing it keeps anything formatted with it independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_CH"))); }

    // Builds a fresh set of doubles and models before each test. The order follows the
    // dependencies: stores are filled before the models that read them are created, and the guide
    // model comes after everything its callbacks use.
    void init()
    {
        m_clock = std::make_shared<ManualClock>(at(20, 10));
        m_live = std::make_shared<RecordingLive>();
        m_live->clock = m_clock;
        m_programmes = std::make_shared<GatedGuide>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        auto provider = std::make_shared<FakeEPGProvider>();
        // The EPG model gets the gated repository and the live double's catalog, so the window
        // reads a page step causes can be held, and both sides see the same channels.
        m_epg = std::make_unique<EPGModel>(
            Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt }, m_programmes,
            m_live->store, credentials, [provider](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), m_clock, EPGModel::kStaleAfter, [] { return 0.0; });
        m_live->guide = m_epg.get();
        // s2 has no guide ID and therefore yields a row without cells, which the tests use for
        // empty rows. n1 is built without sportChannel(), in a group that stays out of the grid
        // until a test allows it.
        awaitTask(m_live->store->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> {
                sportChannel(QStringLiteral("s1"), 7, QStringLiteral("sport.de"), QStringLiteral("Eins")),
                sportChannel(QStringLiteral("s2"), 8, std::nullopt, QStringLiteral("Ohne Programm")),
                sportChannel(QStringLiteral("s3"), 9, QStringLiteral("drei.de"), QStringLiteral("Drei")),
                channel(QStringLiteral("n1"), QStringLiteral("News"), 1, QStringLiteral("news.de"),
                    QStringLiteral("Nachrichten")) })));
        // A snapshot taken after the import. Channels imported later would not change the groups
        // the live double reports.
        m_live->listed = awaitTask(m_live->store->groups(kProfileID));
        // Hours past 24 run on into the next day, so at(26) is 02:00. The data spans three windows
        // of three hours: 19:30 to 22:30 holds the programmes up to Spielfilm, 22:30 to 01:30
        // holds Spätfilm and Nachtprogramm, and 01:30 to 04:30 holds Frühprogramm. All programmes
        // of drei.de lie in the first window.
        awaitTask(m_programmes->importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("sport.de"), at(19), at(19, 45), QStringLiteral("Vorbericht")),
                programme(QStringLiteral("sport.de"), at(19, 45), at(21), QStringLiteral("Fussball")),
                programme(QStringLiteral("sport.de"), at(21), at(22), QStringLiteral("Tennis")),
                programme(QStringLiteral("sport.de"), at(22), at(22, 2), QStringLiteral("Kurz")),
                programme(QStringLiteral("drei.de"), at(19, 30), at(20, 30), QStringLiteral("Magazin")),
                programme(QStringLiteral("drei.de"), at(20, 30), at(22, 30), QStringLiteral("Spielfilm")),
                programme(QStringLiteral("sport.de"), at(23), at(24), QStringLiteral("Spätfilm")),
                programme(QStringLiteral("sport.de"), at(24), at(25), QStringLiteral("Nachtprogramm")),
                programme(QStringLiteral("sport.de"), at(26), at(27), QStringLiteral("Frühprogramm")) })));
        m_settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
        // Holds the settings model by raw pointer, so the settings must be destroyed after it.
        m_parental = std::make_unique<ParentalControl>(
            kProfileID, m_settings.get(), std::make_shared<FakePINStore>(), m_clock);
        m_organization = std::make_unique<OrganizationModel>(
            Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt },
            std::make_shared<FakeOrganizationRepository>(), m_live->store);
        // Finished before the guide model exists, so its first question about hidden channels
        // meets loaded data.
        awaitTask(m_organization->reload());
        const QPointer<OrganizationModel> organization = m_organization.get();
        m_allowedGroups = { QStringLiteral("Sport") };
        // The group filter reads m_allowedGroups through this at each call, so a test can allow
        // another group later without rebuilding the model. The channel filter drops whatever the
        // user has hidden.
        m_model = std::make_unique<GuideViewModel>(
            m_live, m_clock, [this](const ChannelGroup &group) { return m_allowedGroups.contains(group.name); },
            [organization](const Channel &channel) { return !organization->isHidden(channel); });
        m_model->setChannelNamer([organization](const Channel &channel) { return organization->displayName(channel); });
        // Labels are shown in this zone, one hour ahead of the times written with at(): the window
        // start 19:30 is displayed as 20:30. Expected labels and sheet times must include that
        // hour.
        m_model->setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Zurich")));
        m_viewClock = std::make_unique<ViewClock>(m_clock);
    }

    // Destroys users before what they use. The scene goes first because QML holds raw pointers to
    // all the models; the guide model goes before the organization its callbacks dereference, and
    // the parental control before the settings.
    void cleanup()
    {
        m_scene.reset();
        m_model.reset();
        m_viewClock.reset();
        m_organization.reset();
        m_parental.reset();
        m_settings.reset();
        m_epg.reset();
        m_live.reset();
    }

    void theGridPlacesCellsBadgesTheNowLineAndTheLabels()
    {
        // Created before show() so that messages from loading the page are caught too; the last
        // line of the test requires that there were none.
        QtMessageRecorder warnings;
        show();
        const double width = timelineWidth();
        // The timeline is what remains of the page width after 110 for the labels on the left and
        // 24 more: 1146 here. The positions below are fractions of it, with the window's 10800
        // seconds as the whole.
        QCOMPARE(width, 1280.0 - 110 - 24);
        QCOMPARE(item(QStringLiteral("groupMenuButton"))->property("text").toString(), QStringLiteral("Sport"));
        QCOMPARE(m_model->rulerLabels(),
            QStringList({ QStringLiteral("20:30"), QStringLiteral("21:00"), QStringLiteral("21:30"),
                QStringLiteral("22:00"), QStringLiteral("22:30"), QStringLiteral("23:00") }));

        // Vorbericht began before the window; Kurz is too short to draw at this width.
        QCOMPARE(titleOfCell(QStringLiteral("cell_s1_0")), QStringLiteral("Vorbericht"));
        QCOMPARE(titleOfCell(QStringLiteral("cell_s1_1")), QStringLiteral("Fussball"));
        QCOMPARE(titleOfCell(QStringLiteral("cell_s1_2")), QStringLiteral("Tennis"));
        // Kurz lasts 120 seconds, which is 1146 × 120 / 10800, about 12.7 wide. No item is created
        // for it at all, rather than a hidden one.
        QVERIFY(!item(QStringLiteral("cell_s1_3")));
        QCOMPARE(item(QStringLiteral("cell_s1_0"))->x(), 0.0);
        // Vorbericht runs from 19:00 to 19:45, but only the 900 seconds after 19:30 count. That
        // gives 1146 × 900 / 10800 = 95.5, less the gap of 3 that separates it from the next cell,
        // so 92.5. Fussball then starts at 95.5, not at the end of the drawn cell.
        QCOMPARE(item(QStringLiteral("cell_s1_0"))->width(), width * 900 / 10800 - 3);
        QCOMPARE(item(QStringLiteral("cell_s1_1"))->x(), width * 900 / 10800);
        QVERIFY(!item(QStringLiteral("cell_s2_0")));

        // The badge marks what can be watched again: over or airing on a channel with an archive.
        const auto badge = [&](const QString &cell) {
            return item(cell)->findChild<QQuickItem *>(QStringLiteral("catchUpBadge"))->isVisible();
        };
        QVERIFY(badge(QStringLiteral("cell_s1_0")));
        QVERIFY(badge(QStringLiteral("cell_s1_1")));
        QVERIFY(!badge(QStringLiteral("cell_s1_2")));
        // Only the airing programme is outlined.
        QCOMPARE(
            item(QStringLiteral("cell_s1_1"))->property("border").value<QObject *>()->property("width").toReal(), 2.0);

        QQuickItem *nowLine = item(QStringLiteral("nowLine"));
        QVERIFY(nowLine->isVisible());
        // 20:10 is 2400 seconds into the window, so the line stands at 110 + 254.67 − 1, about
        // 363.7. Unlike a cell's x, which counts from the start of the timeline, this one includes
        // the label column.
        QCOMPARE(nowLine->x(), 110 + width * 2400 / 10800 - 1);

        QCOMPARE(item(QStringLiteral("label_s1"))->findChild<QQuickItem *>()->property("text").toString(),
            QStringLiteral("7  Eins"));
        // The user's own name replaces the provider's once the lists change.
        awaitTask(m_organization->renameChannel(
            awaitTask(m_live->store->channel(QStringLiteral("s1"), kProfileID)).value(), QStringLiteral("Sport HD")));
        // The test gives the guide model no signal of its own after the rename; the label has to
        // follow the organization's change by itself, which takes a moment.
        QVERIFY(ScreenScene::waitFor([&] {
            return item(QStringLiteral("label_s1"))->findChild<QQuickItem *>()->property("text").toString()
                == QStringLiteral("7  Sport HD");
        }));
        QCOMPARE(warnings.messages(), QStringList());
    }

    // A title wraps only between words; a cell narrower than a word shows one line ending in an
    // ellipsis instead of a word broken in the middle.
    void aNarrowCellElidesItsTitleRatherThanBreakAWord()
    {
        QtMessageRecorder warnings;
        // At this size, with the same margins, the timeline is 890 wide and Vorbericht's 900
        // seconds get about 71, while Fussball's 4500 seconds get about 368. That puts one title
        // that does not fit beside one that does.
        show(QSize(1024, 720));
        // The cell's one text.
        const auto title = [&](const QString &cell) -> QQuickItem * {
            // The text is recognised by its lineCount property, which the cell's other children
            // are expected not to have.
            for (QQuickItem *child : item(cell)->childItems()) {
                if (child->property("lineCount").isValid())
                    return child;
            }
            return nullptr;
        };
        QQuickItem *narrow = title(QStringLiteral("cell_s1_0"));
        QVERIFY(narrow);
        QCOMPARE(narrow->property("text").toString(), QStringLiteral("Vorbericht"));
        const QFontMetricsF metrics(narrow->property("font").value<QFont>());
        // Makes sure the word really is wider than its space in the font in use. Without this, a
        // narrower font would let the checks below pass or fail for the wrong reason.
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("Vorbericht")) > narrow->width());
        QCOMPARE(narrow->property("lineCount").toInt(), 1);
        QVERIFY(narrow->property("truncated").toBool());
        QVERIFY(narrow->property("contentWidth").toReal() <= narrow->width());

        QQuickItem *wide = title(QStringLiteral("cell_s1_1"));
        QCOMPARE(wide->property("lineCount").toInt(), 1);
        QVERIFY(!wide->property("truncated").toBool());
        QCOMPARE(warnings.messages(), QStringList());
    }

    // The outline of a programme on air is not the focus ring's colour, so the focus stands out
    // among the programmes on air; the catch-up badge keeps a gap to the title beside it.
    void onAirStandsApartFromTheFocusAndTheBadgeFromTheTitle_data()
    {
        // The column names and types must match the QFETCH calls of the test, which looks them up
        // by name at run time.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("light");
        QTest::newRow("1024 light") << QSize(1024, 720) << true;
        QTest::newRow("1280 dark") << QSize(1280, 720) << false;
        QTest::newRow("1920 light") << QSize(1920, 1080) << true;
    }

    void onAirStandsApartFromTheFocusAndTheBadgeFromTheTitle()
    {
        QFETCH(QSize, size);
        QFETCH(bool, light);
        show(size);
        scene().setAppearance(light ? AppearanceMode::light : AppearanceMode::dark);
        // The airing Fussball takes the focus.
        scene().press(Qt::Key_Right);
        // The first press goes from the channel label to cell 0, the second to cell 1, the airing
        // Fussball.
        scene().press(Qt::Key_Right);
        QVERIFY(ScreenScene::waitFor([&] { return focusInTimeline() && focusCell() == 1; }));
        QQuickItem *airing = item(QStringLiteral("cell_s1_1"));
        const QObject *outline = airing->property("border").value<QObject *>();
        QCOMPARE(outline->property("width").toReal(), 2.0);
        // Delegates hang in the item tree, not below their view as QObjects.
        QQuickItem *ring = nullptr;
        // Rows have rings of their own, so hidden ones are passed over and the search ends at the
        // first visible ring.
        QList<QQuickItem *> pending { scene().root() };
        while (!pending.isEmpty() && !ring) {
            QQuickItem *next = pending.takeLast();
            if (next->objectName() == QStringLiteral("focusRing") && next->isVisible())
                ring = next;
            pending.append(next->childItems());
        }
        QVERIFY(ring);
        const QColor ringColour = ring->property("border").value<QObject *>()->property("color").value<QColor>();
        const QColor outlineColour = outline->property("color").value<QColor>();
        // The contrast is taken between the two border colours themselves, not against the
        // background, because ring and outline have to be told apart on the same cell.
        QVERIFY2(ScreenScene::contrast(ringColour, outlineColour) >= 2.5,
            qPrintable(ringColour.name() + QStringLiteral(" / ") + outlineColour.name()));

        // Counts the badges actually measured. Cells that are missing or show no badge are
        // skipped, so without the final check the loop could succeed having compared nothing.
        int badges = 0;
        for (const QString &name : { QStringLiteral("cell_s1_0"), QStringLiteral("cell_s1_1"),
                 QStringLiteral("cell_s3_0"), QStringLiteral("cell_s3_1") }) {
            QQuickItem *cell = item(name);
            if (!cell)
                continue;
            const QQuickItem *badge = cell->findChild<QQuickItem *>(QStringLiteral("catchUpBadge"));
            if (!badge->isVisible())
                continue;
            ++badges;
            for (const QQuickItem *child : cell->childItems()) {
                if (!child->property("lineCount").isValid())
                    continue;
                // Uses the width of the drawn text, not of its item, because the item may reach
                // further than the letters do. A title at x 8 with a content width of 60 ends at
                // 68, so its badge may start at 74 at the earliest.
                const double titleEnds = child->x() + child->property("contentWidth").toReal();
                QVERIFY2(badge->x() - titleEnds >= 6,
                    qPrintable(
                        QStringLiteral("%1: title ends at %2, badge at %3").arg(name).arg(titleEnds).arg(badge->x())));
            }
        }
        QVERIFY(badges > 0);
    }

    void pagingMovesTheWindowAndNowBringsItBack()
    {
        show();
        scene().click(item(QStringLiteral("laterButton")));
        QVERIFY(ScreenScene::waitFor(
            [&] { return titleOfCell(QStringLiteral("cell_s1_0")) == QStringLiteral("Spätfilm"); }));
        // One step moves by a whole window, 19:30 plus three hours, so neighbouring windows touch
        // without overlapping. 20:10 is then outside, which is why the now line must be hidden.
        QCOMPARE(m_model->windowStart(), at(22, 30));
        QCOMPARE(m_model->rulerLabels().first(), QStringLiteral("23:30"));
        QVERIFY(!shown(QStringLiteral("nowLine")));

        // Across midnight in the display zone; the grid keeps its absolute places.
        scene().click(item(QStringLiteral("laterButton")));
        QVERIFY(ScreenScene::waitFor(
            [&] { return titleOfCell(QStringLiteral("cell_s1_0")) == QStringLiteral("Frühprogramm"); }));
        // The window now starts at at(25, 30), which is 01:30 on the next day and 02:30 in the
        // display zone.
        QCOMPARE(m_model->rulerLabels().first(), QStringLiteral("02:30"));

        scene().click(item(QStringLiteral("earlierButton")));
        QVERIFY(ScreenScene::waitFor(
            [&] { return titleOfCell(QStringLiteral("cell_s1_0")) == QStringLiteral("Spätfilm"); }));
        QCOMPARE(m_model->windowStart(), at(22, 30));

        m_clock->advance(30 * 60);
        scene().click(item(QStringLiteral("nowButton")));
        // The clock stands at 20:40 now. The window starts one half hour before the current half
        // hour began: 20:30 less 30 minutes gives 20:00, just as 20:10 gave 19:30. The button
        // therefore follows the clock and does not return to the first window.
        QVERIFY(ScreenScene::waitFor([&] { return m_model->windowStart() == at(20); }));
        QVERIFY(ScreenScene::waitFor([&] { return shown(QStringLiteral("nowLine")); }));
    }

    void aStepGivesTheRowsCellsTheNewWindowsProgrammes()
    {
        show();
        const double width = timelineWidth();
        // These pointers become null if the item is destroyed, so they can show later that the
        // cells were reused and not created again.
        const QPointer<QQuickItem> first = item(QStringLiteral("cell_s1_0"));
        const QPointer<QQuickItem> second = item(QStringLiteral("cell_s1_1"));
        QCOMPARE(shownTitles(QStringLiteral("s1")),
            QStringList({ QStringLiteral("Vorbericht"), QStringLiteral("Fussball"), QStringLiteral("Tennis") }));
        QCOMPARE(
            shownTitles(QStringLiteral("s3")), QStringList({ QStringLiteral("Magazin"), QStringLiteral("Spielfilm") }));

        // While the next window is read, the old programmes measured against it fall away.
        m_programmes->holds = true;
        scene().click(item(QStringLiteral("laterButton")));
        // A single read serves all rows of the window, so exactly one entry is expected.
        QVERIFY(ScreenScene::waitFor([&] { return m_programmes->held.size() == 1; }));
        // The window has already moved to 22:30 although its data is missing. None of the old
        // programmes reaches past that time, so nothing may be drawn for them, even though the
        // cell items can still exist.
        QCOMPARE(shownTitles(QStringLiteral("s1")), QStringList());
        QCOMPARE(shownTitles(QStringLiteral("s3")), QStringList());
        m_programmes->held[0].second->open();

        QVERIFY(ScreenScene::waitFor(
            [&] { return titleOfCell(QStringLiteral("cell_s1_0")) == QStringLiteral("Spätfilm"); }));
        // The same items show the new programmes at their new places, and nothing of the old window stays.
        QVERIFY(first && second);
        QCOMPARE(item(QStringLiteral("cell_s1_0")), first.data());
        QCOMPARE(item(QStringLiteral("cell_s1_1")), second.data());
        // Spätfilm starts at 23:00, 1800 seconds into the window that begins at 22:30, and lasts
        // 3600. On a timeline of 1146 that is x 191 and width 379; Nachtprogramm follows at 573.
        QCOMPARE(first->x(), width * 1800 / 10800);
        QCOMPARE(first->width(), width * 3600 / 10800 - 3);
        QCOMPARE(second->property("title").toString(), QStringLiteral("Nachtprogramm"));
        QCOMPARE(second->x(), width * 5400 / 10800);
        QCOMPARE(shownTitles(QStringLiteral("s1")),
            QStringList({ QStringLiteral("Spätfilm"), QStringLiteral("Nachtprogramm") }));
        // Spielfilm ends at 22:30 exactly, where this window starts. An end on the boundary does
        // not count as reaching into the window.
        QCOMPARE(shownTitles(QStringLiteral("s3")), QStringList());
        // Neither airs nor can be watched again: the outline and the badge went with the old values.
        for (QQuickItem *cell : { first.data(), second.data() }) {
            QCOMPARE(cell->property("border").value<QObject *>()->property("width").toReal(), 0.0);
            QVERIFY(!cell->findChild<QQuickItem *>(QStringLiteral("catchUpBadge"))->isVisible());
        }

        // Back again: the kept items take the earlier programmes, the outline and the badges.
        m_programmes->holds = false;
        scene().click(item(QStringLiteral("earlierButton")));
        QVERIFY(ScreenScene::waitFor(
            [&] { return titleOfCell(QStringLiteral("cell_s1_0")) == QStringLiteral("Vorbericht"); }));
        QCOMPARE(item(QStringLiteral("cell_s1_0")), first.data());
        QCOMPARE(item(QStringLiteral("cell_s1_1")), second.data());
        QCOMPARE(shownTitles(QStringLiteral("s1")),
            QStringList({ QStringLiteral("Vorbericht"), QStringLiteral("Fussball"), QStringLiteral("Tennis") }));
        QCOMPARE(
            shownTitles(QStringLiteral("s3")), QStringList({ QStringLiteral("Magazin"), QStringLiteral("Spielfilm") }));
        // The clock has not moved, so Fussball is on air again in this window and the reused item
        // must regain the outline it lost.
        QCOMPARE(second->property("border").value<QObject *>()->property("width").toReal(), 2.0);
        QVERIFY(second->findChild<QQuickItem *>(QStringLiteral("catchUpBadge"))->isVisible());
    }

    void aWindowReadThatANewerOneOvertookIsDropped()
    {
        show();
        m_programmes->holds = true;
        scene().click(item(QStringLiteral("laterButton")));
        // Clicked while the first read is still held, so two reads overlap. The second step counts
        // from the window already requested, 22:30, and so asks for 25:30.
        scene().click(item(QStringLiteral("laterButton")));
        QVERIFY(ScreenScene::waitFor([&] { return m_programmes->held.size() == 2; }));
        QCOMPARE(m_programmes->held[0].first, at(22, 30));
        QCOMPARE(m_programmes->held[1].first, at(25, 30));

        // The newer window answers first, the older one after it.
        m_programmes->held[1].second->open();
        QVERIFY(ScreenScene::waitFor(
            [&] { return titleOfCell(QStringLiteral("cell_s1_0")) == QStringLiteral("Frühprogramm"); }));
        m_programmes->held[0].second->open();
        // A dropped answer leaves nothing to wait for, so the test allows a fixed time in which a
        // wrongly accepted one would show. The title would then be Spätfilm, from the older read.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QCOMPARE(titleOfCell(QStringLiteral("cell_s1_0")), QStringLiteral("Frühprogramm"));
        QCOMPARE(m_model->windowStart(), at(25, 30));
        QCOMPARE(m_model->rulerLabels().first(), QStringLiteral("02:30"));
    }

    void theArrowKeysMoveBetweenCellsAndKeepTheTime()
    {
        show();
        // The keyboard focus stays on the grid as a whole; which row and cell it means is kept in
        // the page's own properties, which the following checks read.
        QCOMPARE(scene().focusName(), QStringLiteral("grid"));
        QCOMPARE(focusRow(), 0);
        QVERIFY(!focusInTimeline());

        scene().press(Qt::Key_Right);
        QVERIFY(focusInTimeline());
        QCOMPARE(focusCell(), 0);
        scene().press(Qt::Key_Right);
        QCOMPARE(focusCell(), 1);
        QVERIFY(item(QStringLiteral("cell_s1_1"))->property("isFocused").toBool());

        // Through a row without programmes to one whose cell covers the same time (Fussball's
        // middle, 20:22, lies in Magazin).
        scene().press(Qt::Key_Down);
        QCOMPARE(focusRow(), 1);
        // A row without cells is not skipped: the focus rests in its timeline with −1 as the cell.
        QCOMPARE(focusCell(), -1);
        QVERIFY(focusInTimeline());
        scene().press(Qt::Key_Down);
        QCOMPARE(focusRow(), 2);
        QCOMPARE(focusCell(), 0);
        QVERIFY(item(QStringLiteral("cell_s3_0"))->property("isFocused").toBool());
        scene().press(Qt::Key_Down);
        // Down on the last row changes nothing; the focus does not wrap round to the first one.
        QCOMPARE(focusRow(), 2);
        scene().press(Qt::Key_Up);
        scene().press(Qt::Key_Up);
        QCOMPARE(focusRow(), 0);
        // Back through the empty row the focus lands on Fussball again, since it covers 20:22, and
        // not on the row's first cell.
        QCOMPARE(focusCell(), 1);

        // Left past the first cell reaches the channel label, where Return plays live.
        scene().press(Qt::Key_Left);
        QCOMPARE(focusCell(), 0);
        scene().press(Qt::Key_Left);
        QVERIFY(!focusInTimeline());
        scene().press(Qt::Key_Return);
        // The queue handed over with the channel is the three channels the grid shows, not the
        // whole catalog.
        QCOMPARE(m_live->played, QStringList({ QStringLiteral("s1 live of 3") }));

        scene().press(Qt::Key_Right);
        scene().press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("programmeDetail")); }));
        QCOMPARE(item(QStringLiteral("detailTitle"))->property("text").toString(), QStringLiteral("Vorbericht"));
        // The sheet is as tall as what it shows: no empty body between its texts and its buttons,
        // and the buttons end one padding above its edge.
        QObject *sheet = scene().findObject(QStringLiteral("programmeDetail"));
        auto *background = sheet->property("background").value<QQuickItem *>();
        QQuickItem *close = item(QStringLiteral("closeButton"));
        // Gives the popup time to finish its layout before it is measured.
        QTest::qWait(50);
        // Sheet and button have different parents, so both are converted to scene coordinates
        // before they are compared.
        const QRectF sheetArea = background->mapRectToScene(QRectF(0, 0, background->width(), background->height()));
        const QRectF closeArea = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
        QVERIFY(sheetArea.contains(closeArea));
        double textsEnd = 0;
        for (const char *name : { "detailTitle", "detailTimeLine", "detailSubtitle", "detailDescription" }) {
            // Texts that this programme does not have are skipped, so the lowest one that is
            // visible decides where the content ends.
            QQuickItem *text = item(QString::fromLatin1(name));
            if (!text || !text->isVisible())
                continue;
            // Takes the smaller of item height and text height, so that spare room inside a text
            // item is not counted as text. An item 40 high with 18 of text ends at 18, and a gap
            // hidden inside it is still found.
            const double shown = text->property("contentHeight").isValid()
                ? std::min(text->height(), text->property("contentHeight").toReal())
                : text->height();
            textsEnd = std::max(textsEnd, text->mapToScene(QPointF(0, shown)).y());
        }
        QVERIFY2(closeArea.top() - textsEnd <= 14 + 3,
            qPrintable(QStringLiteral("texts end at %1, buttons start at %2").arg(textsEnd).arg(closeArea.top())));
        // The button's lower edge must lie one bottom padding above the sheet's, within 2 for
        // rounding: a sheet ending at 500 with a padding of 20 needs a button ending between 478
        // and 482.
        QVERIFY2(qAbs(sheetArea.bottom() - sheet->property("bottomPadding").toReal() - closeArea.bottom()) <= 2,
            qPrintable(QStringLiteral("%1 against %2").arg(sheetArea.bottom()).arg(closeArea.bottom())));
    }

    // A row takes clicks as one: on the label it plays the channel, on a cell it opens the
    // programme; the row's focus ring follows.
    void aClickOnTheLabelPlaysAndOnACellOpensItsProgramme()
    {
        show();
        // Fetched once and checked twice: the same ring has to serve the label first and the cell
        // afterwards.
        QQuickItem *ring = item(QStringLiteral("row_s3"))->findChild<QQuickItem *>(QStringLiteral("focusRing"));
        QVERIFY(ring);
        scene().click(item(QStringLiteral("label_s3")));
        QCOMPARE(m_live->played, QStringList({ QStringLiteral("s3 live of 3") }));
        QCOMPARE(focusRow(), 2);
        QVERIFY(!focusInTimeline());
        QVERIFY(ring->isVisible());
        QCOMPARE(ring->parentItem()->parentItem(), item(QStringLiteral("label_s3")));

        QQuickItem *cell = item(QStringLiteral("cell_s3_1"));
        scene().click(cell);
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("programmeDetail")); }));
        QCOMPARE(item(QStringLiteral("detailTitle"))->property("text").toString(), QStringLiteral("Spielfilm"));
        scene().press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return !open(QStringLiteral("programmeDetail")); }));
        // Still only the play from the label: neither opening the sheet nor leaving it with Escape
        // starts anything.
        QCOMPARE(m_live->played.size(), 1);
        QVERIFY(focusInTimeline());
        QCOMPARE(focusCell(), 1);
        QVERIFY(cell->property("isFocused").toBool());
        QVERIFY(ring->isVisible());
        // The ring fills a parent that takes the place of whatever has the focus, so position and
        // width are compared on that parent and not on the ring.
        QCOMPARE(ring->parentItem()->x(), cell->x());
        QCOMPARE(ring->parentItem()->width(), cell->width());
    }

    // The menu and the sheet are made when first needed, and work as if they had always been there.
    void theGroupMenuOffersTheGroupsAllowedWhenItOpens()
    {
        show();
        // Must come before anything opens them, since both objects stay in the scene once they
        // have been created.
        QVERIFY(!scene().findObject(QStringLiteral("groupMenu")));
        QVERIFY(!scene().findObject(QStringLiteral("programmeDetail")));

        QCOMPARE(groupMenuEntries(), QStringList({ QStringLiteral("Sport") }));
        QObject *menu = scene().findObject(QStringLiteral("groupMenu"));
        scene().press(Qt::Key_Escape);
        // The menu has to be closed again first, because groupMenuEntries() opens it by clicking
        // the button.
        QVERIFY(ScreenScene::waitFor([&] { return !menu->property("visible").toBool(); }));

        // The names are read again at every opening: a group allowed since then is offered.
        m_allowedGroups.append(QStringLiteral("News"));
        QCOMPARE(groupMenuEntries(), QStringList({ QStringLiteral("Sport"), QStringLiteral("News") }));
        // The second opening reuses the first menu object, so only its entries were renewed.
        QCOMPARE(scene().findObject(QStringLiteral("groupMenu")), menu);
        // Works because the preceding groupMenuEntries() call left the menu open.
        scene().click(groupMenuEntry(QStringLiteral("News")));
        QVERIFY(ScreenScene::waitFor([&] { return item(QStringLiteral("row_n1")) != nullptr; }));
        QCOMPARE(m_model->selectedGroupName(), QStringLiteral("News"));
        QCOMPARE(item(QStringLiteral("groupMenuButton"))->property("text").toString(), QStringLiteral("News"));
        QVERIFY(!menu->property("visible").toBool());
    }

    void theSheetOffersWhatTheProgrammeAllows_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("timeLine");
        QTest::addColumn<QStringList>("buttons");
        // The sheet opens with the focus on its main action.
        QTest::addColumn<QString>("focus");

        // The sheet shows the programme's real times, not the part the grid draws: Vorbericht
        // begins at 19:00, displayed as 20:00, although its cell is cut at the window start.
        QTest::newRow("over, in the archive")
            << QStringLiteral("cell_s1_0") << QStringLiteral("Eins · 20:00 – 20:45")
            << QStringList({ QStringLiteral("Aufnahme ansehen"), QStringLiteral("Schliessen") })
            << QStringLiteral("catchUpButton");
        // An airing programme on a channel with an archive offers both ways to watch; the live one
        // comes first and takes the focus.
        QTest::newRow("airing") << QStringLiteral("cell_s1_1") << QStringLiteral("Eins · 20:45 – 22:00")
                                << QStringList({ QStringLiteral("Jetzt ansehen"), QStringLiteral("Von Anfang ansehen"),
                                       QStringLiteral("Schliessen") })
                                << QStringLiteral("watchNowButton");
        // Before its start a programme can be neither watched nor caught up, so closing is all
        // that is left and the close button takes the focus.
        QTest::newRow("not begun") << QStringLiteral("cell_s1_2") << QStringLiteral("Eins · 22:00 – 23:00")
                                   << QStringList({ QStringLiteral("Schliessen") }) << QStringLiteral("closeButton");
    }

    void theSheetOffersWhatTheProgrammeAllows()
    {
        QFETCH(QString, cell);
        QFETCH(QString, timeLine);
        QFETCH(QStringList, buttons);
        QFETCH(QString, focus);
        show();
        scene().click(item(cell));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("programmeDetail")); }));
        // The focus may arrive after the sheet has become visible, so it is waited for separately.
        QVERIFY(ScreenScene::waitFor([&] { return scene().focusName() == focus; }));
        QVERIFY(item(focus)->property("isHighlighted").toBool());
        QCOMPARE(item(QStringLiteral("detailTimeLine"))->property("text").toString(), timeLine);
        QStringList visible;
        // The buttons are collected in this fixed order, which the expected lists follow; their
        // positions on screen are not checked.
        for (const QString &name :
            { QStringLiteral("watchNowButton"), QStringLiteral("catchUpButton"), QStringLiteral("closeButton") }) {
            if (shown(name))
                visible.append(item(name)->property("text").toString());
        }
        QCOMPARE(visible, buttons);
    }

    void aChoiceInTheSheetPlaysOnlyOnceTheSheetHasClosed()
    {
        show();
        // From here on, a playback that starts while the sheet is visible is recorded with the
        // suffix " (sheet open)". The exact comparisons below would then fail, which is how the
        // order of closing and playing is checked.
        m_live->sheetOpen = [this] { return open(QStringLiteral("programmeDetail")); };

        scene().click(item(QStringLiteral("cell_s1_1")));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("programmeDetail")); }));
        scene().click(item(QStringLiteral("closeButton")));
        QVERIFY(ScreenScene::waitFor([&] { return !open(QStringLiteral("programmeDetail")); }));
        QCOMPARE(m_live->played, QStringList());

        scene().click(item(QStringLiteral("cell_s1_1")));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("programmeDetail")); }));
        // Focus starts on "Jetzt ansehen"; the next button is the catch-up.
        QCOMPARE(scene().focusName(), QStringLiteral("watchNowButton"));
        scene().press(Qt::Key_Tab);
        QCOMPARE(scene().focusName(), QStringLiteral("catchUpButton"));
        scene().press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return !m_live->played.isEmpty(); }));
        QCOMPARE(m_live->played, QStringList({ QStringLiteral("s1 from Fussball") }));
        QVERIFY(!open(QStringLiteral("programmeDetail")));

        scene().click(item(QStringLiteral("cell_s1_1")));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("programmeDetail")); }));
        // Return without moving first triggers the main action, here watching live, because the
        // sheet opens with the focus on it each time, even though the catch-up button was chosen
        // last.
        scene().press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return m_live->played.size() == 2; }));
        QCOMPARE(m_live->played.last(), QStringLiteral("s1 live of 3"));
        // Escape closes with nothing chosen: nothing more plays.
        scene().click(item(QStringLiteral("cell_s1_0")));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("programmeDetail")); }));
        scene().press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return !open(QStringLiteral("programmeDetail")); }));
        // Compared only after the sheet has closed, since a choice starts playing only then and a
        // check made earlier would prove nothing.
        QCOMPARE(m_live->played.size(), 2);
    }
};

// Supplies main() and runs the private slots as tests, with init() and cleanup() around each. The
// include below it is needed because the Q_OBJECT classes are declared in this source file and not
// in a header.
QTEST_MAIN(GuideViewTest)
#include "GuideViewTest.moc"
