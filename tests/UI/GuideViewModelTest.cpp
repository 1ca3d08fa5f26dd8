/*
 * Checks how GuideViewModel picks a group, reads its channels and programmes, and moves its
 * three-hour window, above all when reads fail or answer out of order. The live source hands the
 * model a gated catalogue and an EPGModel over a gated programme store; both note what they were
 * asked and can hold or fail a read. A model clock sets "now", while each gate has a clock of its
 * own that only frees waiting reads. Every test starts from the same catalogue and a fresh model
 * at 20:47, which reads nothing until load() or select() is called.
 */
#include "UI/Guide/GuideViewModel.h"

#include "UI/Guide/GuideRowCells.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// Each call waits for the next of `delays` (seconds on the gate) when one is queued, so that a
// test can let later calls finish before earlier ones.
struct Gate
{
    // Separate from the model's clock: advancing it frees waiting calls without changing what the
    // model takes for now.
    ManualClock clock;
    // Used up from the front, one for each call in the order the calls are made; once it is empty,
    // calls pass without waiting.
    QList<double> delays;

    QCoro::Task<> pass()
    {
        // With { 2, 1 } the first call wakes at 2 and the second at 1, so advance(1) frees the
        // second alone and another advance(1) the first.
        if (!delays.isEmpty())
            co_await clock.sleep(delays.takeFirst());
    }
};

class GatedCatalog : public FakeCatalogRepository
{
public:
    Gate gate;
    QList<std::pair<QString, qint64>> asked;
    std::exception_ptr failure;

    QCoro::Task<QList<Channel>> channelsInGroup(QUuid profileID, QString groupName, qint64 limit) override
    {
        // Noted before the gate, so a test sees a request while its answer is still held back.
        asked.append({ groupName, limit });
        // Taken when the call is made: a failure set or cleared while the call waits applies to
        // later calls only.
        const std::exception_ptr failing = failure;
        co_await gate.pass();
        // Thrown after the gate, so that a failure can arrive as late as an answer.
        if (failing)
            std::rethrow_exception(failing);
        co_return co_await FakeCatalogRepository::channelsInGroup(profileID, groupName, limit);
    }
};

class GatedEPG : public FakeEPGRepository
{
public:
    Gate gate;
    QList<std::pair<Instant, Instant>> asked;
    std::exception_ptr failure;

    QCoro::Task<QList<EPGProgramme>> programmes(
        QUuid profileID, QStringList channelIDs, Instant from, Instant to) override
    {
        // Holds the windows in the order they were asked for, without the channel ids; tests read
        // from it both which windows were wanted and how many reads there were.
        asked.append({ from, to });
        const std::exception_ptr failing = failure;
        co_await gate.pass();
        if (failing)
            std::rethrow_exception(failing);
        co_return co_await FakeEPGRepository::programmes(profileID, channelIDs, from, to);
    }
};

class FakeLive : public LiveGuideSource
{
public:
    QUuid id = QUuid::fromString(QStringLiteral("{2b0e7f4e-5c55-4b1a-a0f0-1f5d8c9e7a11}"));
    // What groups() reports, kept apart from the store, so a group can vanish from the list while
    // its channels can still be read.
    QList<ChannelGroup> listed;
    std::shared_ptr<GatedCatalog> store = std::make_shared<GatedCatalog>();
    // Owned here and handed out as a plain pointer, so it lives only as long as this object.
    std::unique_ptr<EPGModel> guide;

    QList<ChannelGroup> groups() const override { return listed; }
    QUuid profileID() const override { return id; }
    std::shared_ptr<CatalogRepository> catalog() const override { return store; }
    EPGModel *epg() const override { return guide.get(); }
    void play(const Channel &, const QList<Channel> &) override { }
    bool canCatchUp(const Channel &, const EPGProgramme &) const override { return false; }
    QCoro::Task<> playCatchup(EPGProgramme, Channel) override { co_return; }
};

// A guideID of std::nullopt makes a channel without a guide id, for which no programmes can be
// looked up.
Channel numbered(const QString &id, const QString &group, qint64 number, std::optional<QString> guideID)
{
    return channel(id, group, number, std::move(guideID));
}

QStringList idsOf(const QList<Channel> &channels)
{
    QStringList ids;
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

} // namespace

class GuideViewModelTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeLive> m_live;
    std::shared_ptr<GatedEPG> m_epg;
    // The model's filters look into these two sets at each call, so a test can lock a group or
    // hide a channel after the model is built.
    QSet<QString> m_lockedGroups;
    QSet<QString> m_hiddenChannels;
    std::unique_ptr<GuideViewModel> m_model;

    void makeModel()
    {
        // The lambdas hold `this` and not copies of the sets. Building a new model also starts a
        // new window, as its start is taken from the clock on construction.
        m_model = std::make_unique<GuideViewModel>(
            m_live, m_clock, [this](const ChannelGroup &group) { return !m_lockedGroups.contains(group.name); },
            [this](const Channel &channel) { return !m_hiddenChannels.contains(channel.id); });
    }

    void importCatalog(QList<Channel> channels)
    {
        awaitTask(m_live->store->importChannels(m_live->id, FakeStreams::of(channels)));
        // Has to follow the import, or the model would be offered the groups from before it.
        m_live->listed = awaitTask(m_live->store->groups(m_live->id));
    }

private Q_SLOTS:
    void init()
    {
        // At 20:47 the window runs from 20:00 to 23:00; the window times in the tests below are
        // counted from there.
        m_clock = std::make_shared<ManualClock>(at(20, 47));
        m_live = std::make_shared<FakeLive>();
        m_epg = std::make_shared<GatedEPG>();
        m_live->guide = std::make_unique<EPGModel>(
            Profile { m_live->id, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt }, m_epg, m_live->store,
            std::make_shared<FakeCredentialStore>(), [](const XtreamCredentials &) { return nullptr; },
            EPGModel::PlaylistProviderFactory(), m_clock, EPGModel::kStaleAfter, [] { return 0.0; });
        m_lockedGroups.clear();
        m_hiddenChannels.clear();
        // News is listed out of number order, to show sorting. Its n1 and n3 share one guide id
        // and n4 has none, so four channels lead to two guide ids.
        importCatalog({ numbered(QStringLiteral("k1"), QStringLiteral("Kinder"), 5, QStringLiteral("kika.de")),
            numbered(QStringLiteral("n2"), QStringLiteral("News"), 9, QStringLiteral("zdf.de")),
            numbered(QStringLiteral("n1"), QStringLiteral("News"), 2, QStringLiteral("ard.de")),
            numbered(QStringLiteral("n3"), QStringLiteral("News"), 4, QStringLiteral("ard.de")),
            numbered(QStringLiteral("n4"), QStringLiteral("News"), 7, std::nullopt),
            numbered(QStringLiteral("s1"), QStringLiteral("Sport"), 11, QStringLiteral("sport.de")) });
        // The ard.de programmes touch the window's edges: 19:00 to 20:00 ends where it starts and
        // 23:00 to 24:00 begins where it ends, so neither belongs to the first window. Moving by
        // three hours brings in one or the other.
        awaitTask(m_epg->importProgrammes(m_live->id,
            FakeStreams::of(QList<EPGProgramme> { programme(QStringLiteral("ard.de"), at(19), at(20)),
                programme(QStringLiteral("ard.de"), at(20), at(21, 30)),
                programme(QStringLiteral("zdf.de"), at(22), at(23)),
                programme(QStringLiteral("kika.de"), at(20), at(21)),
                programme(QStringLiteral("sport.de"), at(20), at(22)),
                programme(QStringLiteral("ard.de"), at(23), at(24)) })));
        makeModel();
    }

    void cleanup()
    {
        // The model goes before the live source it was built on, which in turn owns the EPGModel.
        m_model.reset();
        m_live.reset();
        m_epg.reset();
    }

    void windowStart_data()
    {
        QTest::addColumn<Instant>("now");
        QTest::addColumn<Instant>("start");
        // The start is the last half-hour mark less 30 minutes: 20:47 goes down to 20:30 and then
        // to 20:00.
        QTest::newRow("within a half hour") << at(20, 47) << at(20);
        // A time on a mark counts as that mark, so 21:00 gives 20:30 and some of the past half
        // hour stays in view.
        QTest::newRow("on a boundary") << at(21) << at(20, 30);
        QTest::newRow("just before a boundary") << at(20, 59).addingSeconds(59.5) << at(20);
        // Rounding has to go down, not towards zero: -100 goes to -1800 and then to -3600, where
        // cutting off the fraction would end at -1800.
        QTest::newRow("before 1970") << Instant(-100) << Instant(-3600);
    }

    void windowStart()
    {
        QFETCH(Instant, now);
        QFETCH(Instant, start);
        // Set before makeModel(), because the model built in init() already has its window from
        // 20:47.
        m_clock->setNow(now);
        makeModel();
        QCOMPARE(m_model->windowStart(), start);
        // 10800 seconds are the window's three hours.
        QCOMPARE(m_model->windowEnd(), start.addingSeconds(10800));
        QVERIFY(!m_model->selectedGroup());
        QVERIFY(m_model->channels().isEmpty());
        QVERIFY(!m_model->hasError());
        // Construction alone sets the window and reads no channels.
        QVERIFY(m_live->store->asked.isEmpty());
    }

    void loadPicksTheFirstAllowedGroupAndReadsItsWindow()
    {
        m_lockedGroups = { QStringLiteral("Kinder") };
        m_hiddenChannels = { QStringLiteral("n3") };

        awaitTask(m_model->load());

        // Kinder is locked, which leaves News and Sport; News is the first of them.
        QCOMPARE(m_model->allowedGroups().size(), 2);
        QCOMPARE(m_model->selectedGroup()->name, QStringLiteral("News"));
        // One read, with the limit of 300 channels passed on to the store.
        QCOMPARE(m_live->store->asked, (QList<std::pair<QString, qint64>> { { QStringLiteral("News"), 300 } }));
        // By number, the hidden one left out.
        QCOMPARE(idsOf(m_model->channels()),
            (QStringList { QStringLiteral("n1"), QStringLiteral("n4"), QStringLiteral("n2") }));
        QCOMPARE(m_epg->asked, (QList<std::pair<Instant, Instant>> { { at(20), at(23) } }));
        // The programme ending at 20:00 and the one beginning at 23:00 are both left out: touching
        // an edge of the window isn't enough.
        QCOMPARE(m_model->programmesFor(m_model->channels()[0]),
            (QList<EPGProgramme> { programme(QStringLiteral("ard.de"), at(20), at(21, 30)) }));
        // This is n4, which has no guide id; it stays in the grid with an empty row.
        QVERIFY(m_model->programmesFor(m_model->channels()[1]).isEmpty());
        QCOMPARE(m_model->programmesFor(m_model->channels()[2]),
            (QList<EPGProgramme> { programme(QStringLiteral("zdf.de"), at(22), at(23)) }));
        QVERIFY(!m_model->hasError());
    }

    void loadKeepsOrReplacesTheSelectedGroup_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("locked");
        QTest::addColumn<bool>("dropFromCatalog");
        QTest::addColumn<QString>("expected");

        QTest::newRow("still allowed") << QStringLiteral("Sport") << QString() << false << QStringLiteral("Sport");
        QTest::newRow("locked meanwhile")
            << QStringLiteral("Sport") << QStringLiteral("Sport") << false << QStringLiteral("Kinder");
        QTest::newRow("first group locked")
            << QStringLiteral("Kinder") << QStringLiteral("Kinder") << false << QStringLiteral("News");
        QTest::newRow("gone from the catalog")
            << QStringLiteral("Sport") << QString() << true << QStringLiteral("Kinder");
    }

    void loadKeepsOrReplacesTheSelectedGroup()
    {
        QFETCH(QString, selected);
        QFETCH(QString, locked);
        QFETCH(bool, dropFromCatalog);
        QFETCH(QString, expected);

        // select() takes the group as given; the locks and the list change only afterwards, as if
        // between two visits to the guide.
        awaitTask(m_model->select(ChannelGroup { selected, 1 }));
        if (!locked.isEmpty())
            m_lockedGroups = { locked };
        // Removes the group from the list only. The store still has its channels, so the model has
        // to go by the list to notice that it is gone.
        if (dropFromCatalog)
            m_live->listed.removeIf([&](const ChannelGroup &group) { return group.name == selected; });

        awaitTask(m_model->load());

        QCOMPARE(m_model->selectedGroupName(), expected);
        // The last read must be for the expected group, so the name and the channels can't drift
        // apart.
        QCOMPARE(m_live->store->asked.last().first, expected);
    }

    void withoutAnAllowedGroupTheGridIsEmptied()
    {
        awaitTask(m_model->load());
        QVERIFY(!m_model->channels().isEmpty());
        QVERIFY(!m_model->programmes().isEmpty());
        m_lockedGroups = { QStringLiteral("Kinder"), QStringLiteral("News"), QStringLiteral("Sport") };
        // Cleared so that the check at the end speaks for the second load alone.
        m_live->store->asked.clear();

        awaitTask(m_model->load());

        QVERIFY(!m_model->selectedGroup());
        QVERIFY(m_model->channels().isEmpty());
        QVERIFY(m_model->programmes().isEmpty());
        QVERIFY(m_live->store->asked.isEmpty());
    }

    void onlyTheFirstChannelsOfABigGroupAreRead()
    {
        QList<Channel> channels;
        // Numbers fall as i rises, from 1000 for c0 to 691 for c309, so number order is the
        // reverse of import order.
        for (int i = 0; i < 310; ++i)
            channels.append(numbered(QStringLiteral("c%1").arg(i), QStringLiteral("Alle"), 1000 - i, std::nullopt));
        importCatalog(channels);
        m_hiddenChannels = { QStringLiteral("c0"), QStringLiteral("c305") };

        awaitTask(m_model->select(ChannelGroup { QStringLiteral("Alle"), 310 }));

        // The limit comes before hiding and sorting: the store gives c0 to c299, then the hidden
        // c0 drops out and nothing takes its place, which leaves 299. c305 lies beyond the limit.
        // By number the list then runs from c299 (701) to c1 (999).
        QCOMPARE(m_model->channels().size(), 299);
        QCOMPARE(m_model->channels().first().id, QStringLiteral("c299"));
        QCOMPARE(m_model->channels().last().id, QStringLiteral("c1"));
        // No channel has a guide id: nothing is asked, and the grid holds no programmes.
        QVERIFY(m_epg->asked.isEmpty());
        QVERIFY(m_model->programmes().isEmpty());
    }

    void failuresKeepWhatIsShownUntilALoadSucceeds()
    {
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("News"), 4 }));
        const GuideViewModel::Programmes shown = m_model->programmes();
        QVERIFY(!shown.isEmpty());

        m_epg->failure = FakeError::make(QStringLiteral("disk I/O error"));
        awaitTask(m_model->shift(3));
        QCOMPARE(m_model->errorMessage(), QStringLiteral("Der Programmführer konnte nicht gelesen werden."));
        QCOMPARE(m_model->programmes(), shown);
        // The window moves although the read failed, so for now the old programmes stand against
        // the new times.
        QCOMPARE(m_model->windowStart(), at(23));
        QCOMPARE(m_model->channels().size(), 4);

        m_live->store->failure = FakeError::make(QStringLiteral("disk I/O error"));
        m_epg->failure = nullptr;
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("Sport"), 1 }));
        QCOMPARE(m_model->errorMessage(), QStringLiteral("Die Sender dieser Gruppe konnten nicht geladen werden."));
        // Unlike programmes, the channels are dropped when a group can't be read, since the name
        // already says Sport and the old channels would belong to News.
        QVERIFY(m_model->channels().isEmpty());
        QCOMPARE(m_model->programmes(), shown);
        QCOMPARE(m_model->selectedGroupName(), QStringLiteral("Sport"));

        m_live->store->failure = nullptr;
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("News"), 4 }));
        // A load that succeeds clears the error. The window is still the one moved to 23:00, so n1
        // now shows its programme from 23:00.
        QVERIFY(!m_model->hasError());
        QCOMPARE(m_model->channels().size(), 4);
        QCOMPARE(m_model->programmesFor(m_model->channels()[0]),
            (QList<EPGProgramme> { programme(QStringLiteral("ard.de"), at(23), at(24)) }));
    }

    void theWindowMovesByHoursAndBackToNow()
    {
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("News"), 4 }));
        awaitTask(m_model->shift(-3));
        QCOMPARE(m_model->windowStart(), at(17));
        QCOMPARE(m_model->windowEnd(), at(20));
        QCOMPARE(m_model->programmesFor(m_model->channels()[0]),
            (QList<EPGProgramme> { programme(QStringLiteral("ard.de"), at(19), at(20)) }));

        // 20:59 still rounds down to 20:30, so jumping to now gives 20:00 again, counted from the
        // clock and not from the moved window.
        m_clock->setNow(at(20, 59));
        awaitTask(m_model->jumpToNow());
        QCOMPARE(m_model->windowStart(), at(20));
        QCOMPARE(m_epg->asked,
            (QList<std::pair<Instant, Instant>> { { at(20), at(23) }, { at(17), at(20) }, { at(20), at(23) } }));
        // Moving the window reads programmes anew but keeps the channels, so the catalogue is
        // asked once, by select().
        QCOMPARE(m_live->store->asked.size(), 1);
    }

    void aRowsCellsTakeTheNextWindowsProgrammesInPlace()
    {
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("News"), 4 }));
        GuideRowCells cells;
        // Watches the model through every change below and reports a broken rule of the item
        // model, such as a wrong signal order, as a test failure.
        QAbstractItemModelTester tester(&cells, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 1080 for three hours is 6 for each minute, so the 90 minutes from 20:00 to 21:30 come to
        // 540.
        cells.setTimelineWidth(1080);
        cells.setNow(at(20, 47).secondsSince1970);
        cells.setGuide(m_model.get());
        cells.setChannelID(QStringLiteral("n1"));
        // The spies start once the row is filled, so they count only what the window moves do.
        QSignalSpy inserted(&cells, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&cells, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&cells, &QAbstractItemModel::modelReset);
        // Puts each row into one text, with "-" for a row without a visible cell. Roles are looked
        // up by name, as a QML delegate would, so a renamed role shows here too.
        const auto shown = [&] {
            QStringList rows;
            for (int row = 0; row < cells.rowCount(); ++row) {
                const QModelIndex at = cells.index(row);
                const auto role = [&](const char *name) { return at.data(cells.roleNames().key(name)); };
                rows.append(!role("shown").toBool()
                        ? QStringLiteral("-")
                        : QStringLiteral("%1 %2+%3%4")
                              .arg(role("title").toString())
                              .arg(role("cellX").toDouble())
                              .arg(role("cellWidth").toDouble())
                              .arg(role("airs").toBool() ? QStringLiteral(" airs") : QString()));
            }
            return rows;
        };
        const QString evening = programme(QStringLiteral("ard.de"), at(20), at(21, 30)).title;
        QCOMPARE(shown(), QStringList({ evening + QStringLiteral(" 0+540 airs") }));

        // Until the earlier window arrives its start is measured against the programmes shown:
        // the cell falls away but stays, empty, for the programme to come.
        m_epg->gate.delays = { 1 };
        StartedTask<void> back(m_model->shift(-3));
        QCOMPARE(shown(), QStringList({ QStringLiteral("-") }));
        m_epg->gate.clock.advance(1);
        back.result();
        const QString early = programme(QStringLiteral("ard.de"), at(19), at(20)).title;
        // In the window from 17:00, the programme at 19:00 begins 120 minutes in: 120 times 6 is
        // 720, and its hour is 360 wide.
        QCOMPARE(shown(), QStringList({ early + QStringLiteral(" 720+360") }));
        awaitTask(m_model->shift(6));
        const QString late = programme(QStringLiteral("ard.de"), at(23), at(24)).title;
        QCOMPARE(shown(), QStringList({ late + QStringLiteral(" 0+360") }));
        // The row was updated in place through all three windows. An insert, removal or reset
        // would make a view build its delegates again.
        QCOMPARE(inserted.count() + removed.count() + reset.count(), 0);

        // The outline follows the clock; a channel the grid no longer shows has no cells.
        awaitTask(m_model->shift(-3));
        cells.setNow(at(21, 30).secondsSince1970);
        // At 21:30, the programme's own stop time, it no longer airs; the cell itself is
        // unchanged.
        QCOMPARE(shown(), QStringList({ evening + QStringLiteral(" 0+540") }));
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("Sport"), 1 }));
        QCOMPARE(shown(), QStringList());
    }

    void anOlderWindowLoadNeverReplacesANewerOne()
    {
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("News"), 4 }));
        // The first move answers after the second.
        m_epg->gate.delays = { 2, 1 };
        StartedTask<void> back(m_model->shift(-3));
        StartedTask<void> forward(m_model->shift(6));
        // Each move counts from the window as it stands, not from the last answer: 20:00 less 3
        // plus 6 hours is 23:00, before either read has ended.
        QCOMPARE(m_model->windowStart(), at(23));

        m_epg->gate.clock.advance(1);
        forward.result();
        const GuideViewModel::Programmes newest = m_model->programmes();
        QCOMPARE(newest.value(QStringLiteral("ard.de")),
            (QList<EPGProgramme> { programme(QStringLiteral("ard.de"), at(23), at(24)) }));
        // Set up after the newer answer is in, so it counts only what the late one causes.
        QSignalSpy changed(m_model.get(), &GuideViewModel::programmesChanged);
        m_epg->gate.clock.advance(1);
        back.result();
        QCOMPARE(m_model->programmes(), newest);
        QCOMPARE(changed.count(), 0);
    }

    void anOlderGroupChoiceNeverReplacesANewerOne()
    {
        // News is asked first but answers at 2, Sport second but at 1.
        m_live->store->gate.delays = { 2, 1 };
        StartedTask<void> first(m_model->select(ChannelGroup { QStringLiteral("News"), 4 }));
        StartedTask<void> second(m_model->select(ChannelGroup { QStringLiteral("Sport"), 1 }));

        m_live->store->gate.clock.advance(1);
        second.result();
        QCOMPARE(idsOf(m_model->channels()), QStringList { QStringLiteral("s1") });
        m_live->store->gate.clock.advance(1);
        first.result();
        QCOMPARE(idsOf(m_model->channels()), QStringList { QStringLiteral("s1") });
        QCOMPARE(m_model->selectedGroupName(), QStringLiteral("Sport"));
        // The overtaken choice stops after its channels arrive and doesn't go on to ask for
        // programmes; the one read is Sport's.
        QCOMPARE(m_epg->asked.size(), 1);
        QCOMPARE(m_model->programmes().keys(), QStringList { QStringLiteral("sport.de") });
    }

    void aWindowMoveDuringAGroupChoiceEndsWithBoth()
    {
        // The programmes of the old channels arrive last; they belong to no current request.
        awaitTask(m_model->select(ChannelGroup { QStringLiteral("Kinder"), 1 }));
        m_live->store->gate.delays = { 1 };
        // The move asks first, for the old Kinder channel, and waits for 3; the choice asks once
        // the News channels are there, with a delay of 0.
        m_epg->gate.delays = { 3, 0 };
        StartedTask<void> choice(m_model->select(ChannelGroup { QStringLiteral("News"), 4 }));
        StartedTask<void> move(m_model->shift(3));

        m_live->store->gate.clock.advance(1);
        choice.result();
        m_epg->gate.clock.advance(3);
        move.result();
        QCOMPARE(idsOf(m_model->channels()).size(), 4);
        QCOMPARE(m_model->windowStart(), at(23));
        // The choice reads with the moved window from 23:00, where only ard.de has a programme.
        // kika.de would appear here if the move's late answer were taken.
        QCOMPARE(m_model->programmes().keys(), QStringList { QStringLiteral("ard.de") });
        QCOMPARE(m_model->programmes().value(QStringLiteral("ard.de")),
            (QList<EPGProgramme> { programme(QStringLiteral("ard.de"), at(23), at(24)) }));
    }
};

QTEST_MAIN(GuideViewModelTest)
#include "GuideViewModelTest.moc"
