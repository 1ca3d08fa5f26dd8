/*
 * Tests EPGModel on its own: what it asks of the store, the catalog, the credentials and the
 * provider, and how status, revision and the now/next map change. The store is the real one in
 * memory behind a recorder, and the guide comes from a fake provider that the model reaches
 * through factories. Before each row init puts the clock at 20:30, fills the catalog and builds
 * the model. A test then sets the provider's programmes or failure, or seeds the store directly,
 * and calls the model. The factories and the offset are read when the model calls them, but
 * whether a playlist factory exists is settled in makeModel.
 */
#include "UI/Guide/EPGModel.h"

#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/LiveTVError.h"
#include "Data/Guide/EPGSchema.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Network/M3U/M3UPlaylistError.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace RecordBuilders;

namespace {

// The real guide store, with what the model asked of it recorded and a failure to give on demand.
class RecordingEPGRepository : public EPGRepository
{
public:
    // The configuration has to be filled before the store can be opened, so a lambda called on the
    // spot does both within the initializer list. In memory, each recorder starts with an empty
    // store and leaves no file on disk.
    explicit RecordingEPGRepository(std::shared_ptr<Clock> clock)
        : store([&] {
            StoreConfiguration configuration;
            configuration.name = EPGSchema::storeName();
            configuration.inMemory = true;
            return PersistedEPGRepository::open(std::move(configuration), std::move(clock));
        }())
    { }

    // Public so that tests can fill and read the guide directly, without adding to the records
    // below and without running into the failure.
    PersistedEPGRepository store;
    QList<QStringList> nowNextRequests;
    QList<Instant> nowNextInstants;
    // Ranges as they reach the store, which means after the model has taken the display offset
    // off.
    QList<std::pair<Instant, Instant>> ranges;
    // While this is set, programmes, nowNext and lastUpdated throw it. Imports, deletions and
    // searches go through to the store regardless, so an import can still succeed while reads
    // fail.
    std::exception_ptr failure;

    QCoro::Task<> importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes) override
    {
        return store.importProgrammes(profileID, std::move(programmes));
    }
    QCoro::Task<QList<EPGProgramme>> programmes(QUuid profileID, QStringList ids, Instant from, Instant to) override
    {
        // Recorded before the failure is looked at, so a request that fails still counts as asked.
        ranges.append({ from, to });
        // This method is no coroutine, so the exception leaves the call itself before there is a
        // task to await. A caller has to have the call, and not just the await, inside its try
        // block.
        if (failure)
            std::rethrow_exception(failure);
        return store.programmes(profileID, std::move(ids), from, to);
    }
    QCoro::Task<QHash<QString, NowNext>> nowNext(QUuid profileID, QStringList ids, Instant at) override
    {
        nowNextRequests.append(ids);
        nowNextInstants.append(at);
        if (failure)
            std::rethrow_exception(failure);
        return store.nowNext(profileID, std::move(ids), at);
    }
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override
    {
        if (failure)
            std::rethrow_exception(failure);
        return store.lastUpdated(profileID);
    }
    QCoro::Task<> deleteAll(QUuid profileID) override { return store.deleteAll(profileID); }
    QCoro::Task<QList<EPGProgramme>> searchProgrammes(
        QUuid profileID, QString query, Instant from, Instant to, qint64 limit) override
    {
        return store.searchProgrammes(profileID, std::move(query), from, to, limit);
    }
};

// A provider whose fetch waits until the test lets it go on.
class GatedEPGProvider : public EPGProviding
{
public:
    FakeEPGProvider inner;
    // A clock of its own, so that opening the gate does not move the time the model sees.
    ManualClock gate;

    QCoro::Task<Stream<EPGProgramme>> fetchProgrammes(QSet<QString> ids, DateInterval interval) const override
    {
        // The interface makes the method const, but waiting changes the clock, hence the cast. It
        // is allowed because the tests create the provider as a non-const object. The fetch stays
        // suspended here until the gate is advanced by one second.
        co_await const_cast<ManualClock &>(gate).sleep(1);
        co_return co_await inner.fetchProgrammes(std::move(ids), interval);
    }
};

// Says which credentials are stored for the profile. The last two store the same playlist and
// differ in whether the model is given a playlist factory.
enum class Source { none, portal, playlist, playlistWithoutGuideFactory };

Channel guideChannel(const QString &id, std::optional<QString> guideID)
{
    return channel(id, QStringLiteral("News"), std::nullopt, std::move(guideID));
}

// Two programmes back to back, a gap from 22:00 to 22:30, then two that overlap from 23:00 to
// 23:30. At 20:30 the first one is on and the second comes next.
QList<EPGProgramme> evening(const QString &guideID)
{
    return { programme(guideID, at(20), at(21)), programme(guideID, at(21), at(22)),
        programme(guideID, at(22, 30), at(23, 30)), programme(guideID, at(23), at(24)) };
}

// Guide ids pass through hashes and sets, whose order is not fixed, so lists are sorted before
// they are compared.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// These types are columns of the data tables below, and Qt's meta-type system has to know them
// before addColumn uses them.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(EPGModel::Status::Case)

class EPGModelTest : public QObject
{
    Q_OBJECT

private:
    const QUuid m_profileID = QUuid::fromString(QStringLiteral("{6f1c1d0e-8a43-4f7b-9a35-2f3c0c1d2e4f}"));
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<RecordingEPGRepository> m_epg;
    std::shared_ptr<FakeCatalogRepository> m_catalog;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    // Held by its interface so that a test can put a GatedEPGProvider in place of the fake one.
    std::shared_ptr<EPGProviding> m_provider;
    QList<XtreamCredentials> m_portalsAsked;
    QList<Url> m_playlistsAsked;
    double m_offset = 0;
    // Takes effect only when makeModel runs, unlike m_offset, which the model reads through a
    // lambda. A test that changes it has to build the model again.
    bool m_withPlaylistFactory = true;
    std::unique_ptr<EPGModel> m_model;

    void makeModel()
    {
        Profile profile { m_profileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt };
        // Stays empty when the flag is off, which is how the model learns that it cannot load a
        // playlist's guide.
        EPGModel::PlaylistProviderFactory playlistFactory;
        if (m_withPlaylistFactory) {
            // Captures this and reads m_provider when called, so a provider swapped in after
            // makeModel is the one used. The address is noted to show which playlist was asked
            // for.
            playlistFactory = [this](const Url &address) {
                m_playlistsAsked.append(address);
                return m_provider;
            };
        }
        m_model = std::make_unique<EPGModel>(
            profile, m_epg, m_catalog, m_credentials,
            [this](const XtreamCredentials &credentials) {
                m_portalsAsked.append(credentials);
                return m_provider;
            },
            playlistFactory, m_clock, EPGModel::kStaleAfter, [this] { return m_offset; });
    }

    // The cast is not checked. It holds only while m_provider is the FakeEPGProvider from init, so
    // a test that swaps in the gated one must not call this.
    FakeEPGProvider &provider() { return *std::static_pointer_cast<FakeEPGProvider>(m_provider); }

    void importChannels(QList<Channel> channels)
    {
        awaitTask(m_catalog->importChannels(m_profileID, FakeStreams::of(std::move(channels))));
    }

    // Goes past the model, so its revision and status stay as they are. The store dates the import
    // with the manual clock's current time, which the staleness rows depend on.
    void storeGuide(QList<EPGProgramme> programmes)
    {
        awaitTask(m_epg->store.importProgrammes(m_profileID, FakeStreams::of(std::move(programmes))));
    }

private Q_SLOTS:
    void init()
    {
        // The clock comes first because the store and the catalog are built on it, and the model
        // comes last because it takes all of them.
        m_clock = std::make_shared<ManualClock>(at(20, 30));
        m_epg = std::make_shared<RecordingEPGRepository>(m_clock);
        m_catalog = std::make_shared<FakeCatalogRepository>(m_clock);
        m_credentials = std::make_shared<FakeCredentialStore>();
        m_provider = std::make_shared<FakeEPGProvider>();
        // One test object serves all rows, so the lists and switches of the row before have to be
        // cleared by hand.
        m_portalsAsked.clear();
        m_playlistsAsked.clear();
        m_offset = 0;
        m_withPlaylistFactory = true;
        m_credentials->saveCredentials(portal(), m_profileID);
        // Two channels with a guide id and one without, so an import should ask for exactly two
        // ids.
        importChannels({ guideChannel(QStringLiteral("1"), QStringLiteral("ard.de")),
            guideChannel(QStringLiteral("2"), QStringLiteral("zdf.de")),
            guideChannel(QStringLiteral("3"), std::nullopt) });
        makeModel();
        // A source's guide holds programmes: one without any fails the refresh.
        provider().programmes = evening(QStringLiteral("ard.de"));
    }

    void cleanup()
    {
        // The model shares the store, so it is taken down first.
        m_model.reset();
        m_epg.reset();
    }

    void anImportReplacesTheGuideEmptiesNowNextAndRaisesTheRevision()
    {
        provider().programmes
            = evening(QStringLiteral("ard.de")) + evening(QStringLiteral("zdf.de")) + evening(QStringLiteral("other"));
        // A pair from 01:00 to 02:00 that the import has to clear away. It is set before the spies
        // exist, so they count only what the refresh does.
        m_model->setNowNext(
            { { QStringLiteral("ard.de"), NowNext { programme(QStringLiteral("ard.de"), at(1), at(2)) } } });
        QSignalSpy revision(m_model.get(), &EPGModel::revisionChanged);
        QSignalSpy status(m_model.get(), &EPGModel::statusChanged);

        awaitTask(m_model->refresh());

        QCOMPARE(m_model->status(), EPGModel::Status::idle());
        // Once to updating and once back to idle.
        QCOMPARE(status.count(), 2);
        QCOMPARE(m_model->revision(), 1);
        QCOMPARE(revision.count(), 1);
        // No channel had been asked for through loadNowNext, so nothing is loaded to fill the map
        // again.
        QVERIFY(m_model->nowNextMap().isEmpty());
        QCOMPARE(m_portalsAsked, QList<XtreamCredentials> { *portal().xtreamCredentials() });
        QCOMPARE(provider().requests.size(), 1);
        QCOMPARE(
            provider().requests[0].channelIDs, (QSet<QString> { QStringLiteral("ard.de"), QStringLiteral("zdf.de") }));
        // Six hours back and three days ahead of the clock, whatever the offset.
        QCOMPARE(provider().requests[0].interval, (DateInterval { at(14, 30), 21600 + 259200 }));
        // The third id is asked for on purpose. No channel in the catalog carries it, so its four
        // programmes must be missing and eight of twelve remain.
        const auto stored = awaitTask(m_epg->store.programmes(m_profileID,
            { QStringLiteral("ard.de"), QStringLiteral("zdf.de"), QStringLiteral("other") }, at(0), at(48)));
        QCOMPARE(stored.size(), 8);
        QCOMPARE(awaitTask(m_epg->store.lastUpdated(m_profileID)), std::optional<Instant>(at(20, 30)));
    }

    void anImportAsksAgainForThePairsOfTheChannelsAskedBefore()
    {
        // The store is still empty, so this yields no pair, but the model remembers the channel
        // for the import that follows.
        awaitTask(m_model->loadNowNext({ guideChannel(QStringLiteral("1"), QStringLiteral("ard.de")) }));
        QVERIFY(m_model->nowNextMap().isEmpty());
        provider().programmes = evening(QStringLiteral("ard.de")) + evening(QStringLiteral("zdf.de"));

        awaitTask(m_model->refresh());

        QCOMPARE(m_model->status(), EPGModel::Status::idle());
        // The guide of zdf.de is imported as well, but nobody had asked for its pair.
        QCOMPARE(m_model->nowNextMap().keys(), QStringList { QStringLiteral("ard.de") });
        QCOMPARE(m_model->nowNext(guideChannel(QStringLiteral("1"), QStringLiteral("ard.de")))->now,
            std::optional(programme(QStringLiteral("ard.de"), at(20), at(21))));
        QCOMPARE(m_epg->nowNextRequests.last(), QStringList { QStringLiteral("ard.de") });
    }

    void refreshOutcomes_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("catalogEmpty");
        QTest::addColumn<std::exception_ptr>("fetchFailure");
        QTest::addColumn<EPGModel::Status::Case>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("revision");

        using Case = EPGModel::Status::Case;
        // Written out here and not taken from the model, so a change of the text on screen makes
        // these rows fail.
        const QString fallback = QStringLiteral("Der Programmführer konnte nicht geladen werden.");
        QTest::newRow("portal") << Source::portal << false << std::exception_ptr() << Case::idle << QString() << 1;
        QTest::newRow("playlist") << Source::playlist << false << std::exception_ptr() << Case::idle << QString() << 1;
        // The revision in the last column is 1 only where a guide was really imported. Rows that
        // fail, or that end idle with nothing to load, expect 0.
        QTest::newRow("no credentials") << Source::none << false << std::exception_ptr() << Case::failed
                                        << QStringLiteral("Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden.")
                                        << 0;
        QTest::newRow("playlist without guide factory")
            << Source::playlistWithoutGuideFactory << false << std::exception_ptr() << Case::failed
            << QStringLiteral("Diese Quelle enthält keine Filme und Serien.") << 0;
        // Without a guide id there is nothing to ask for. This is no failure, and the guide stays
        // as it was.
        QTest::newRow("catalog without guide ids")
            << Source::portal << true << std::exception_ptr() << Case::idle << QString() << 0;
        // The provider reports this as an error, but a playlist without a guide is a normal case,
        // so the model ends idle and without a message.
        QTest::newRow("playlist names no guide")
            << Source::playlist << false << std::make_exception_ptr(M3UPlaylistError::noEPGSource()) << Case::idle
            << QString() << 0;
        QTest::newRow("playlist unreachable")
            << Source::playlist << false << std::make_exception_ptr(M3UPlaylistError::httpStatus(404)) << Case::failed
            << M3UPlaylistError::httpStatus(404).userMessage() << 0;
        QTest::newRow("error with its own message")
            << Source::portal << false << FakeError::make(QStringLiteral("Der Anbieter ist nicht erreichbar."))
            << Case::failed << QStringLiteral("Der Anbieter ist nicht erreichbar.") << 0;
        QTest::newRow("cancelled") << Source::portal << false << std::make_exception_ptr(CancelledError())
                                   << Case::failed << fallback << 0;
        // A library's text, address included, never reaches the screen.
        QTest::newRow("foreign error") << Source::portal << false
                                       << std::make_exception_ptr(std::runtime_error(
                                              "connect failed: http://portal.example/xmltv.php?password=x"))
                                       << Case::failed << fallback << 0;
    }

    void refreshOutcomes()
    {
        QFETCH(Source, source);
        QFETCH(bool, catalogEmpty);
        QFETCH(std::exception_ptr, fetchFailure);
        QFETCH(EPGModel::Status::Case, status);
        QFETCH(QString, message);
        QFETCH(int, revision);

        // Clears what init saved, so that the row with no source really finds nothing.
        m_credentials->deleteCredentials(m_profileID);
        if (source == Source::portal)
            m_credentials->saveCredentials(portal(), m_profileID);
        if (source == Source::playlist || source == Source::playlistWithoutGuideFactory)
            m_credentials->saveCredentials(remotePlaylist(), m_profileID);
        // Set before makeModel, because the model from init already has its playlist factory.
        m_withPlaylistFactory = source != Source::playlistWithoutGuideFactory;
        makeModel();
        if (catalogEmpty)
            importChannels({ guideChannel(QStringLiteral("1"), std::nullopt) });
        provider().programmes = evening(QStringLiteral("ard.de"));
        provider().failure = fetchFailure;
        // An old pair that tells the outcomes apart: an import empties the map, while a failure or
        // an import with nothing to do leaves the pair in place.
        const NowNext kept { programme(QStringLiteral("ard.de"), at(1), at(2)) };
        m_model->setNowNext({ { QStringLiteral("ard.de"), kept } });

        awaitTask(m_model->refresh());

        QCOMPARE(m_model->status().statusCase(), status);
        QCOMPARE(m_model->status().message(), message);
        QCOMPARE(m_model->revision(), revision);
        QCOMPARE(m_model->nowNextMap().isEmpty(), revision == 1);
        QCOMPARE(m_playlistsAsked.size(), source == Source::playlist && !catalogEmpty ? 1 : 0);
        // When no playlist was asked, value() falls back to the expected address and this passes.
        // The count above is what notices a missing call.
        if (source == Source::playlist)
            QCOMPARE(m_playlistsAsked.value(0, *remotePlaylist().playlistURL()), *remotePlaylist().playlistURL());
        // A fetch that fails is still a request. The row whose playlist names no guide expects one
        // request here and yet revision 0.
        QCOMPARE(provider().requests.size(), source == Source::none || catalogEmpty || !m_withPlaylistFactory ? 0 : 1);
    }

    void aSecondImportWhileOneRunsReturnsAtOnce()
    {
        auto gated = std::make_shared<GatedEPGProvider>();
        gated->inner.programmes = evening(QStringLiteral("ard.de"));
        // Works although the model already exists, since its factory looks at m_provider only when
        // called.
        m_provider = gated;

        StartedTask<void> first(m_model->refresh());
        QCOMPARE(m_model->status(), EPGModel::Status::updating());
        // The first refresh has got as far as the provider and is held there. The number staying
        // at one further down shows that the later calls never reached it.
        QCOMPARE(gated->gate.pendingSleeps(), 1);

        StartedTask<void> second(m_model->refresh());
        QVERIFY(second.isDone());
        StartedTask<void> ifNeeded(m_model->refreshIfNeeded());
        QVERIFY(ifNeeded.isDone());
        // Clears a failure only. A running import keeps its status, or a further refresh could
        // start beside it.
        m_model->clearError();
        QCOMPARE(m_model->status(), EPGModel::Status::updating());
        QCOMPARE(gated->gate.pendingSleeps(), 1);

        // One second is what the fetch is waiting for.
        gated->gate.advance(1);
        first.result();
        QCOMPARE(m_model->status(), EPGModel::Status::idle());
        QCOMPARE(m_model->revision(), 1);
        QCOMPARE(gated->inner.requests.size(), 1);
    }

    void aFailureIsDismissed()
    {
        provider().failure = FakeError::make(QStringLiteral("Weg."));
        awaitTask(m_model->refresh());
        QCOMPARE(m_model->status(), EPGModel::Status::failed(QStringLiteral("Weg.")));
        // Dismissing returns the model to idle without a new load.
        m_model->clearError();
        QCOMPARE(m_model->status(), EPGModel::Status::idle());

        // The next import starts again from a failure too.
        provider().failure = nullptr;
        awaitTask(m_model->refresh());
        awaitTask(m_model->refresh());
        // The failed import did not count. The two after it did, although the clock stood still,
        // because refresh does not look at the age of the guide as refreshIfNeeded does.
        QCOMPARE(m_model->revision(), 2);
    }

    void staleness_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("refreshes");

        // With nothing stored there is no import date, so the age plays no part.
        QTest::newRow("never imported") << false << 0.0 << true;
        QTest::newRow("just imported") << true << 0.0 << false;
        QTest::newRow("a second short of six hours") << true << 21599.0 << false;
        // The limit is inclusive: an age of 21599 seconds is still fresh and 21600 is stale.
        QTest::newRow("exactly six hours") << true << 21600.0 << true;
        QTest::newRow("a day") << true << 86400.0 << true;
        // A clock set back since the import must not keep that guide for ever.
        QTest::newRow("import dated ahead of the clock") << true << -60.0 << true;
    }

    void staleness()
    {
        QFETCH(bool, imported);
        QFETCH(double, age);
        QFETCH(bool, refreshes);

        if (imported)
            storeGuide(evening(QStringLiteral("ard.de")));
        // Moved after the guide is stored, so that the import keeps the date 20:30. An age of
        // 21600 puts the clock at 02:30 the next day.
        m_clock->setNow(m_clock->now().addingSeconds(age));
        // The source's guide reaches the new day too.
        QList<EPGProgramme> nextDay = evening(QStringLiteral("ard.de"));
        // Needed for the row of a full day: the clock is then at 20:30 the next day and the window
        // starts at 14:30. The first evening lies before it, and a refresh without a programme
        // would fail.
        for (EPGProgramme &programme : nextDay) {
            programme.start = programme.start.addingSeconds(86400);
            programme.stop = programme.stop.addingSeconds(86400);
        }
        provider().programmes += nextDay;

        awaitTask(m_model->refreshIfNeeded());

        // A fresh guide must not reach the provider at all, so the count of requests is checked
        // besides the revision.
        QCOMPARE(provider().requests.size(), refreshes ? 1 : 0);
        QCOMPARE(m_model->revision(), refreshes ? 1 : 0);
        QCOMPARE(m_model->status(), EPGModel::Status::idle());
    }

    void anUnreadableImportDateIsLoggedAndRefreshed()
    {
        // Makes lastUpdated throw, while the import itself still gets through to the store.
        m_epg->failure = FakeError::make(QStringLiteral("disk I/O error at /home/anna/epg.sqlite"));
        // Has to come before the call that logs. The test fails if no such message appears, and
        // only its beginning is compared.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^EPG-Stand unbekannt, lade neu: ")));
        awaitTask(m_model->refreshIfNeeded());
        // Not knowing the age counts as stale, so an unreadable date leads to a load and not to a
        // guide that is never renewed.
        QCOMPARE(provider().requests.size(), 1);
    }

    void nowNextAndProgrammesAreInDisplayTime_data()
    {
        QTest::addColumn<double>("offset");
        QTest::newRow("no offset") << 0.0;
        QTest::newRow("one hour") << 3600.0;
        QTest::newRow("minus ninety minutes") << -5400.0;
    }

    void nowNextAndProgrammesAreInDisplayTime()
    {
        QFETCH(double, offset);
        m_offset = offset;
        storeGuide(evening(QStringLiteral("ard.de")));
        // On the stored guide it is 20:30: the first programme runs.
        m_clock->setNow(at(20, 30).addingSeconds(offset));

        awaitTask(m_model->loadNowNext({ guideChannel(QStringLiteral("1"), QStringLiteral("ard.de")) }));

        // The same stored instant for all three offsets, and a single question.
        QCOMPARE(m_epg->nowNextInstants, QList<Instant> { at(20, 30) });
        const auto pair = m_model->nowNext(guideChannel(QStringLiteral("1"), QStringLiteral("ard.de")));
        QVERIFY(pair);
        // The pair comes back shifted to display time. With one hour, the programme stored from
        // 20:00 to 21:00 shows as 21:00 to 22:00.
        QCOMPARE(pair->now, std::optional(programme(QStringLiteral("ard.de"), at(20), at(21)).shifted(offset)));
        QCOMPARE(pair->next, std::optional(programme(QStringLiteral("ard.de"), at(21), at(22)).shifted(offset)));

        // The grid asks for three display hours from 21:00 display time.
        const Instant from = at(21).addingSeconds(offset);
        // With one hour the grid asks for 22:00 to 01:00 on the screen, which the store has to see
        // as 21:00 to 24:00.
        const auto programmes
            = awaitTask(m_model->programmes({ guideChannel(QStringLiteral("1"), QStringLiteral("ard.de")),
                                                guideChannel(QStringLiteral("2"), QStringLiteral("zdf.de")) },
                from, from.addingSeconds(10800)));
        QCOMPARE(m_epg->ranges, (QList<std::pair<Instant, Instant>> { { at(21), at(24) } }));
        // A channel asked for but without programmes has no entry at all, not an empty list.
        QCOMPARE(programmes.keys(), QStringList { QStringLiteral("ard.de") });
        QList<EPGProgramme> expected;
        // The first programme stops at 21:00, just where the range begins, so it is left out and
        // the other three remain.
        for (const EPGProgramme &stored : evening(QStringLiteral("ard.de")).mid(1))
            expected.append(stored.shifted(offset));
        QCOMPARE(programmes.value(QStringLiteral("ard.de")), expected);
    }

    void nowNextAsksOnceForDistinctGuideIDsAndReplacesOnlyThose()
    {
        storeGuide(evening(QStringLiteral("ard.de")) + evening(QStringLiteral("zdf.de")));
        const NowNext old { programme(QStringLiteral("x"), at(1), at(2)) };
        // Three fates for an old pair: other.de is not asked for and stays, arte.fr is asked for
        // but has no guide and goes, ard.de is replaced by the stored one.
        m_model->setNowNext({ { QStringLiteral("other.de"), old }, { QStringLiteral("arte.fr"), old },
            { QStringLiteral("ard.de"), old } });
        QList<Channel> channels;
        const QStringList ids { QStringLiteral("ard.de"), QStringLiteral("zdf.de"), QStringLiteral("arte.fr") };
        // Ten channels share three ids, four times ard.de and three times each of the others, so
        // repeats must be dropped before the store is asked.
        for (int i = 0; i < 10; ++i)
            channels.append(guideChannel(QString::number(i), ids[i % 3]));
        channels.append(guideChannel(QStringLiteral("no guide"), std::nullopt));

        awaitTask(m_model->loadNowNext(channels));

        QCOMPARE(m_epg->nowNextRequests.size(), 1);
        QCOMPARE(sorted(m_epg->nowNextRequests[0]), sorted(ids));
        QCOMPARE(sorted(m_model->nowNextMap().keys()),
            (QStringList { QStringLiteral("ard.de"), QStringLiteral("other.de"), QStringLiteral("zdf.de") }));
        QCOMPARE(m_model->nowNextMap().value(QStringLiteral("other.de")), old);
        QCOMPARE(m_model->nowNextMap().value(QStringLiteral("ard.de")).now,
            std::optional(programme(QStringLiteral("ard.de"), at(20), at(21))));

        // The same answer again publishes nothing.
        QSignalSpy changed(m_model.get(), &EPGModel::nowNextChanged);
        awaitTask(m_model->loadNowNext(channels));
        // The clock has not moved, so the store gives the same pairs, and a signal would only make
        // views redraw for nothing.
        QCOMPARE(changed.count(), 0);
        // Loading pairs leaves the revision alone.
        QCOMPARE(m_model->revision(), 0);
    }

    void channelsWithoutGuideIDsAskNothing()
    {
        const QList<Channel> channels { guideChannel(QStringLiteral("3"), std::nullopt) };
        awaitTask(m_model->loadNowNext(channels));
        // Answers with an empty map and does not trouble the store, as the two records below
        // confirm.
        QVERIFY(awaitTask(m_model->programmes(channels, at(20), at(23))).isEmpty());
        QVERIFY(m_epg->nowNextRequests.isEmpty());
        QVERIFY(m_epg->ranges.isEmpty());
        QVERIFY(!m_model->nowNext(channels[0]));
    }

    void storeFailures()
    {
        const NowNext old { programme(QStringLiteral("ard.de"), at(1), at(2)) };
        m_model->setNowNext({ { QStringLiteral("ard.de"), old } });
        // The same failure for both reads, which treat it differently: loadNowNext logs it and
        // keeps the old pair, while programmes hands it to the caller.
        m_epg->failure = FakeError::make(QStringLiteral("no such table: programme"));
        const QList<Channel> channels { guideChannel(QStringLiteral("1"), QStringLiteral("ard.de")) };

        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression(QStringLiteral("^Jetzt/Danach konnte nicht geladen werden: ")));
        // Finishes without throwing, since awaitTask is used here without expecting an error.
        awaitTask(m_model->loadNowNext(channels));
        QCOMPARE(m_model->nowNextMap().value(QStringLiteral("ard.de")), old);

        // Catches the error of the task so that it can be examined. The store's own text arrives
        // unchanged.
        const auto outcome = waitForOutcome(m_model->programmes(channels, at(20), at(23)));
        QCOMPARE(outcome.errorAs<FakeError>()->userMessage(), QStringLiteral("no such table: programme"));
    }

    void resettingNowNextRaisesTheRevision()
    {
        m_model->setNowNext({ { QStringLiteral("ard.de"), NowNext {} } });
        QSignalSpy revision(m_model.get(), &EPGModel::revisionChanged);
        m_model->resetNowNext();
        // The second reset finds the map already empty and still raises the revision and sends the
        // signal, so there are two of each.
        m_model->resetNowNext();
        QVERIFY(m_model->nowNextMap().isEmpty());
        QCOMPARE(m_model->revision(), 2);
        QCOMPARE(revision.count(), 2);
    }
};

// QTEST_MAIN defines main, so this test is a program of its own. The moc output follows because
// the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(EPGModelTest)
#include "EPGModelTest.moc"
