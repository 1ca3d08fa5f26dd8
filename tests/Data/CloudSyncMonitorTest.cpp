/*
 * Drives a sync monitor through a fake account service and checks its status, the time of its last
 * sync and the changes its streams yield. start() creates the service and then the monitor, and
 * lets the event loop run until the first account query has gone out. Tests then send mirroring
 * events, which take effect at once, or account answers, which pass through the event loop.
 * Service and monitor are members that cleanup() takes down after each test, the monitor first.
 * Streams are counted only once their monitor is gone, because that is what ends them.
 */
#include "Data/Sync/CloudSyncMonitor.h"

#include "Data/Sync/LocalCloudAccountService.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

// The data tables use some of these types as columns, and QtTest passes columns through Qt's
// metatype system.
Q_DECLARE_METATYPE(SyncStatus)
Q_DECLARE_METATYPE(SyncProblem)
Q_DECLARE_METATYPE(CloudError)

namespace {

// Answers account queries with `answer`, or holds them until answer() is called.
class FakeCloudAccountService final : public CloudAccountService
{
    Q_OBJECT

public:
    // Read when a query arrives, so it has to be set before the event loop runs. While it is
    // empty, a query waits for answer().
    std::optional<AccountAnswer> immediate;
    // Counts queries when they begin, including those still waiting for an answer.
    int queries = 0;

    QCoro::Task<AccountAnswer> accountStatus() override
    {
        ++queries;
        if (immediate)
            co_return *immediate;
        // Suspends until the next answered signal. An answer sent before this point is not
        // remembered.
        const AccountAnswer answer = co_await qCoro(this, &FakeCloudAccountService::answered);
        co_return answer;
    }

    void answer(int status)
    {
        AccountAnswer result;
        result.status = status;
        Q_EMIT answered(result);
        // The waiting query goes on from the event loop.
        QCoreApplication::processEvents();
    }

    // Leaves the end date unset, which is what makes the event a running one.
    void startEvent(const QUuid &id, EventSnapshot::Type type)
    {
        EventSnapshot event;
        event.id = id;
        event.type = type;
        Q_EMIT mirroringEvent(event);
    }

    // To end a running event, pass the id it was started with. A fresh id reports an event whose
    // start was never announced, which several tests use as a shortcut.
    void endEvent(const QUuid &id, EventSnapshot::Type type, qint64 endMSecs, bool succeeded,
        std::optional<CloudError> error = std::nullopt)
    {
        EventSnapshot event;
        event.id = id;
        event.type = type;
        event.endDate = Instant::fromMSecsSinceEpoch(endMSecs);
        event.succeeded = succeeded;
        event.error = std::move(error);
        Q_EMIT mirroringEvent(event);
    }

Q_SIGNALS:
    void answered(const CloudAccountService::AccountAnswer &answer);
};

CloudAccountService::AccountAnswer status(int value)
{
    CloudAccountService::AccountAnswer answer;
    answer.status = value;
    return answer;
}

// Marks the error as a cloud error, without which its code is not looked at; see the "not a cloud
// error" row in problems_data().
CloudError cloudError(int code, QString text = QStringLiteral("Fehler"))
{
    CloudError error;
    error.isCloudError = true;
    error.code = code;
    error.localizedDescription = std::move(text);
    return error;
}

// Every signal the stream yields until the monitor that feeds it is gone.
int drain(Stream<SyncMonitoring::Change> &stream)
{
    int count = 0;
    // With nothing pending, nextBlocking() waits for as long as the monitor lives, so the monitor
    // has to be reset before this is called. Changes already pending are still delivered
    // afterwards.
    while (stream.nextBlocking())
        ++count;
    return count;
}

Instant at(qint64 msecs)
{
    return Instant::fromMSecsSinceEpoch(msecs);
}

using Type = EventSnapshot::Type;

} // namespace

class CloudSyncMonitorTest : public QObject
{
    Q_OBJECT

private:
    // Shared with the monitor. The test keeps its own reference so that it can still send answers
    // and events after the monitor is gone.
    std::shared_ptr<FakeCloudAccountService> m_service;
    std::unique_ptr<CloudSyncMonitor> m_monitor;

    // A monitor whose first account check has been started and answered with `answer`, or is
    // still waiting for the test when there is none.
    void start(std::optional<int> answer)
    {
        m_service = std::make_shared<FakeCloudAccountService>();
        if (answer)
            m_service->immediate = status(*answer);
        m_monitor = std::make_unique<CloudSyncMonitor>(QStringLiteral("iCloud.ch.zuvo.ondivo"), m_service);
        // Even an immediate answer is not seen yet: the constructor only schedules the check, and
        // the query goes out when the event loop runs.
        QCOMPARE(m_monitor->status(), SyncStatus::checking());
        QCOMPARE(m_service->queries, 0);
        QCoreApplication::processEvents();
        QCOMPARE(m_service->queries, 1);
    }

private Q_SLOTS:
    // QtTest calls this after each test function and each data row, also when one has failed.
    void cleanup()
    {
        // Has to go before the held query is answered, or that answer would still reach the
        // monitor.
        m_monitor.reset();
        // A check still held goes on and ends (the monitor is gone) rather than staying
        // suspended, with the service, for ever.
        if (m_service)
            m_service->answer(CloudAccountService::noAccount);
        m_service.reset();
    }

    void importBeforeTheFirstCheckEnds()
    {
        start(std::nullopt);
        auto first = m_monitor->changes();
        auto second = m_monitor->changes();
        // Two changes are expected: from checking to syncing, and from syncing to up to date.
        QSignalSpy changed(m_monitor.get(), &SyncMonitoring::statusChanged);
        const QUuid id = QUuid::createUuid();
        m_service->startEvent(id, Type::import);
        QCOMPARE(m_monitor->status(), SyncStatus::syncing());
        m_service->endEvent(id, Type::import, 5000, true);
        QCOMPARE(m_monitor->status(), SyncStatus::upToDate(at(5000)));
        QCOMPARE(changed.count(), 2);
        // The same status again is no change.
        m_service->endEvent(id, Type::export_, 5000, true);
        QCOMPARE(changed.count(), 2);
        m_monitor.reset();
        // Each stream gets its own copy of the import's change. The export that ended afterwards
        // adds none.
        QCOMPARE(drain(first), 1);
        QCOMPARE(drain(second), 1);
    }

    void accountCheckWhileTwoEventsRun()
    {
        start(CloudAccountService::noAccount);
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        // Both events are counted as running although the missing account keeps the status as it
        // is. That count shows once the account is available.
        m_service->startEvent(a, Type::import);
        m_service->startEvent(b, Type::export_);
        QCOMPARE(m_monitor->status(), SyncStatus::noAccount());
        m_service->immediate = status(CloudAccountService::available);
        // The task is kept in a variable so that it lives until waitFor() has seen it finish.
        auto check = m_monitor->refresh();
        QCoro::waitFor(check);
        QCOMPARE(m_monitor->status(), SyncStatus::syncing());
        // One of the two events still runs, so the status stays at syncing, but the time of the
        // last sync already moves to 1000.
        m_service->endEvent(a, Type::import, 1000, true);
        QCOMPARE(m_monitor->status(), SyncStatus::syncing());
        QCOMPARE(m_monitor->lastSync(), std::optional<Instant>(at(1000)));
        m_service->endEvent(b, Type::export_, 2000, true);
        QCOMPARE(m_monitor->status(), SyncStatus::upToDate(at(2000)));
    }

    void onlyImportsSignal()
    {
        start(CloudAccountService::available);
        // Up to date without a time, because no event has ended yet.
        QCOMPARE(m_monitor->status(), SyncStatus::upToDate());
        auto stream = m_monitor->changes();
        m_service->endEvent(QUuid::createUuid(), Type::export_, 3000, true);
        QCOMPARE(m_monitor->status(), SyncStatus::upToDate(at(3000)));
        m_service->endEvent(QUuid::createUuid(), Type::setup, 4000, true);
        QCOMPARE(m_monitor->status(), SyncStatus::upToDate(at(4000)));
        m_monitor.reset();
        // Export and setup both moved the status and its time, yet neither put a change into the
        // stream.
        QCOMPARE(drain(stream), 0);
    }

    void runningSetupChangesNothing()
    {
        start(std::nullopt);
        m_service->startEvent(QUuid::createUuid(), Type::setup);
        QCOMPARE(m_monitor->status(), SyncStatus::checking());
        // Not counted as running either.
        m_service->answer(CloudAccountService::available);
        // Had the setup event been counted, the available account would have led to syncing here.
        QCOMPARE(m_monitor->status(), SyncStatus::upToDate());
    }

    void endedEventWithoutSuccessFails()
    {
        start(CloudAccountService::available);
        auto stream = m_monitor->changes();
        m_service->endEvent(QUuid::createUuid(), Type::import, 1000, true);
        // Has to be announced before the event that logs it. The test also fails if the message
        // does not come.
        QTest::ignoreMessage(QtCriticalMsg, "Abgleich fehlgeschlagen: Der Abgleich ist fehlgeschlagen.");
        // No error is passed along, so both the log and the status fall back to a general text.
        m_service->endEvent(QUuid::createUuid(), Type::import, 2000, false);
        QCOMPARE(m_monitor->status(),
            SyncStatus::failed(SyncProblem::other(QStringLiteral("Der Abgleich ist fehlgeschlagen."))));
        // A failure does not move the last sync: it stays at 1000, not 2000.
        QCOMPARE(m_monitor->lastSync(), std::optional<Instant>(at(1000)));

        CloudError partial = cloudError(CloudError::partialFailure, QStringLiteral("Teilweise"));
        // The status is taken from the error inside the partial failure, while the log line shows
        // the text of the outer one.
        partial.partialErrors.append(cloudError(CloudError::quotaExceeded));
        QTest::ignoreMessage(QtCriticalMsg, "Abgleich fehlgeschlagen: Teilweise");
        m_service->endEvent(QUuid::createUuid(), Type::export_, 3000, false, partial);
        QCOMPARE(m_monitor->status(), SyncStatus::failed(SyncProblem::quotaExceeded()));
        m_monitor.reset();
        // Only the successful import signalled.
        QCOMPARE(drain(stream), 1);
    }

    void failureOutlivesAnAvailableAccount()
    {
        start(CloudAccountService::available);
        QTest::ignoreMessage(QtCriticalMsg, "Abgleich fehlgeschlagen: Fehler");
        m_service->endEvent(QUuid::createUuid(), Type::export_, 1000, false, cloudError(CloudError::networkFailure));
        QCOMPARE(m_monitor->status(), SyncStatus::failed(SyncProblem::network()));
        // The account is available again, but that alone does not clear a failure that came from
        // an event.
        auto check = m_monitor->refresh();
        QCoro::waitFor(check);
        QCOMPARE(m_monitor->status(), SyncStatus::failed(SyncProblem::network()));
        // An event that starts while the account is known to be there ends the failure.
        m_service->startEvent(QUuid::createUuid(), Type::import);
        QCOMPARE(m_monitor->status(), SyncStatus::syncing());
    }

    void missingAccountIsNotReplacedByAStartingEvent()
    {
        start(CloudAccountService::noAccount);
        QCOMPARE(m_monitor->status(), SyncStatus::noAccount());
        const QUuid id = QUuid::createUuid();
        m_service->startEvent(id, Type::import);
        QCOMPARE(m_monitor->status(), SyncStatus::noAccount());
        m_service->endEvent(id, Type::import, 7000, true);
        // A successful end replaces the missing account, which the start of the same event could
        // not do.
        QCOMPARE(m_monitor->status(), SyncStatus::upToDate(at(7000)));
    }

    void accountAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<SyncStatus>("expected");
        // Expected both for an undetermined account and for the number 17, so an answer the
        // monitor does not know is never taken for an available account.
        const SyncStatus unknown
            = SyncStatus::failed(SyncProblem::other(QStringLiteral("Der iCloud-Status ist unbekannt.")));
        QTest::newRow("available") << int(CloudAccountService::available) << SyncStatus::upToDate();
        QTest::newRow("restricted") << int(CloudAccountService::restricted) << SyncStatus::restricted();
        QTest::newRow("no account") << int(CloudAccountService::noAccount) << SyncStatus::noAccount();
        QTest::newRow("temporarily unavailable")
            << int(CloudAccountService::temporarilyUnavailable) << SyncStatus::temporarilyUnavailable();
        QTest::newRow("undetermined") << int(CloudAccountService::couldNotDetermine) << unknown;
        QTest::newRow("unknown number") << 17 << unknown;
    }

    void accountAnswers()
    {
        QFETCH(int, answer);
        QFETCH(SyncStatus, expected);
        start(answer);
        QCOMPARE(m_monitor->status(), expected);
    }

    void failedAccountQuery()
    {
        // Set up by hand because start() can only give a status, and this answer needs an error.
        m_service = std::make_shared<FakeCloudAccountService>();
        CloudAccountService::AccountAnswer answer;
        answer.error = cloudError(CloudError::notAuthenticated);
        m_service->immediate = answer;
        m_monitor = std::make_unique<CloudSyncMonitor>(QStringLiteral("iCloud.ch.zuvo.ondivo"), m_service);
        QCoreApplication::processEvents();
        // An error in the answer decides the status, by the same kind of mapping that problems()
        // checks.
        QCOMPARE(m_monitor->status(), SyncStatus::failed(SyncProblem::accountChanged()));
        // The account is not taken as available: a starting event does not replace the failure.
        m_service->startEvent(QUuid::createUuid(), Type::import);
        QCOMPARE(m_monitor->status(), SyncStatus::failed(SyncProblem::accountChanged()));
    }

    void problems_data()
    {
        QTest::addColumn<CloudError>("error");
        QTest::addColumn<SyncProblem>("expected");
        // Codes are written as plain numbers, so a changed constant in the code under test cannot
        // change the expectation along with it.
        for (const int code : { 3, 4, 34 })
            QTest::addRow("network %d", code) << cloudError(code) << SyncProblem::network();
        for (const int code : { 6, 7, 23 })
            QTest::addRow("rate limited %d", code) << cloudError(code) << SyncProblem::rateLimited();
        for (const int code : { 9, 36 })
            QTest::addRow("account changed %d", code) << cloudError(code) << SyncProblem::accountChanged();
        QTest::newRow("quota") << cloudError(25) << SyncProblem::quotaExceeded();
        QTest::newRow("other code") << cloudError(11, QStringLiteral("Nicht gefunden"))
                                    << SyncProblem::other(QStringLiteral("Nicht gefunden"));
        // With no inner errors to look at, the text of the partial failure itself is used.
        QTest::newRow("partial without items")
            << cloudError(2, QStringLiteral("Teilweise")) << SyncProblem::other(QStringLiteral("Teilweise"));
        CloudError partial = cloudError(2);
        // The inner code 7 decides: the result is the same as for a plain error with code 7.
        partial.partialErrors.append(cloudError(7));
        QTest::newRow("partial") << partial << SyncProblem::rateLimited();
        // Has code 3, which would mean a network problem in a cloud error. Since isCloudError is
        // not set, only the text counts.
        CloudError foreign;
        foreign.code = 3;
        foreign.localizedDescription = QStringLiteral("Datei fehlt");
        QTest::newRow("not a cloud error") << foreign << SyncProblem::other(QStringLiteral("Datei fehlt"));
    }

    void problems()
    {
        QFETCH(CloudError, error);
        QFETCH(SyncProblem, expected);
        QCOMPARE(CloudSyncMonitor::syncProblem(error), expected);
    }

    void signalsCollapseForASlowConsumer()
    {
        start(CloudAccountService::available);
        auto stream = m_monitor->changes();
        // Five imports end at 1000 to 1004 with nobody reading the stream in between.
        for (int i = 0; i < 5; ++i)
            m_service->endEvent(QUuid::createUuid(), Type::import, 1000 + i, true);
        m_monitor.reset();
        // Every import the consumer has not taken yet is one change.
        QCOMPARE(drain(stream), 1);
    }

    void droppedStreamLeavesTheListeners()
    {
        start(CloudAccountService::available);
        auto kept = m_monitor->changes();
        {
            // Lives only to the end of this block. Its destructor has to take it off the listeners
            // at once, without help from the event loop.
            auto dropped = m_monitor->changes();
            QCOMPARE(m_monitor->listenerCount(), 2);
        }
        QCOMPARE(m_monitor->listenerCount(), 1);
        m_service->endEvent(QUuid::createUuid(), Type::import, 1000, true);
        // Returns without waiting, since the import's change is already pending. The remaining
        // stream is not disturbed by the one that left.
        QVERIFY(kept.nextBlocking());
    }

    void accountChangeChecksAgainAndSignals()
    {
        start(CloudAccountService::available);
        auto stream = m_monitor->changes();
        // Set before the signal, so that the second query finds the new answer.
        m_service->immediate = status(CloudAccountService::noAccount);
        QTest::ignoreMessage(QtInfoMsg, "iCloud-Konto geändert");
        Q_EMIT m_service->accountChanged();
        // The signal only schedules the check; the second query goes out when events are
        // processed.
        QCOMPARE(m_service->queries, 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_service->queries, 2);
        QCOMPARE(m_monitor->status(), SyncStatus::noAccount());
        // An account change puts a change into the stream without any import having ended.
        QVERIFY(stream.nextBlocking());
    }

    void destroyedMonitorIsLeftAlone()
    {
        start(std::nullopt);
        auto stream = m_monitor->changes();
        m_monitor.reset();
        // A late answer and late events reach nothing.
        m_service->answer(CloudAccountService::available);
        m_service->endEvent(QUuid::createUuid(), Type::import, 1000, true);
        QCOMPARE(drain(stream), 0);
    }

    void thisPlatformHasNoAccount()
    {
        // Uses the real local service instead of the fake, so m_service stays null and cleanup()
        // has to allow for that.
        auto service = std::make_shared<LocalCloudAccountService>();
        CloudSyncMonitor monitor(QStringLiteral("iCloud.ch.zuvo.ondivo"), service);
        QCoreApplication::processEvents();
        QCOMPARE(monitor.status(), SyncStatus::noAccount());
    }
};

// No window system is needed, but the queries depend on an event loop, which the core application
// object provides.
QTEST_GUILESS_MAIN(CloudSyncMonitorTest)
#include "CloudSyncMonitorTest.moc"
