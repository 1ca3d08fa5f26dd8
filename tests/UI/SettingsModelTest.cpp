/*
 * Checks when SettingsModel notifies, when it saves, and what it keeps when a load or a save
 * fails. Two separate manual clocks drive the tests: m_clock runs the delay before a save, and the
 * repository's gate holds back a read. A load is therefore started first, then released with
 * gate.advance(1) and only then awaited; awaited earlier, it would wait for a gate that nobody
 * opens. The inner repository's save counter also includes the saves a test makes itself to
 * prepare the store.
 */
#include "UI/Settings/SettingsModel.h"

#include "UI/Settings/DisplayTimeZone.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Lets the optional zone id be a column of test data, which needs a metatype. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Seconds that a change waits before it is saved.
constexpr double kDebounce = 0.4;

// Differs from the defaults in one field only, so the offset tells two settings apart in the
// comparisons.
AppSettings withOffset(int minutes)
{
    AppSettings settings;
    settings.epgOffsetMinutes = minutes;
    return settings;
}

// The store of a test whose reads wait until the test lets them go on.
class SlowSettingsRepository : public SettingsRepository
{
public:
    FakeSettingsRepository stored;
    ManualClock gate;

    // Waits at the gate before it touches the store. The value read is thus the one stored when
    // the gate opens, and a failure set on the store also comes out only then.
    QCoro::Task<AppSettings> loadSettings() override
    {
        co_await gate.sleep(1);
        co_return co_await stored.loadSettings();
    }

    // Saves do not pass the gate, so they go through even while a read is waiting.
    QCoro::Task<> saveSettings(AppSettings settings) override { return stored.saveSettings(std::move(settings)); }

    AppSettings read() { return awaitTask(stored.loadSettings()); }
};

} // namespace

class SettingsModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_repository = std::make_shared<SlowSettingsRepository>();
        m_model = std::make_unique<SettingsModel>(m_repository, m_clock, kDebounce);
    }

    void cleanup()
    {
        m_model.reset();
        m_repository.reset();
        m_clock.reset();
    }

    void startsWithTheDefaultsAndLoadsNothing()
    {
        QCOMPARE(m_model->settings(), AppSettings());
        QCOMPARE(m_model->errorMessage(), QString());
        QVERIFY(!m_model->isLoading());
        // Nobody sleeping at the gate means that making the model has not begun a read.
        QCOMPARE(m_repository->gate.pendingSleeps(), 0);
    }

    void anEqualValueIsQuietAndNotSaved()
    {
        QSignalSpy changed(m_model.get(), &SettingsModel::settingsChanged);
        m_model->setSettings(AppSettings());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!m_model->hasPendingSave());
        m_clock->advance(5);
        QCOMPARE(m_repository->stored.saves, 0);
    }

    void aBurstOfChangesIsOneSaveOfTheLastValue()
    {
        QSignalSpy changed(m_model.get(), &SettingsModel::settingsChanged);
        // This change alone would be saved at 0.4 s. The second one comes at 0.3 s and moves the
        // save to 0.7 s: at 0.69 s nothing is written, at 0.7 s the offset 60 is. Listeners are
        // not held back and hear of both changes at once.
        m_model->setSettings(withOffset(30));
        m_clock->advance(0.3);
        m_model->setSettings(withOffset(60));
        QCOMPARE(changed.count(), 2);

        m_clock->advance(0.39);
        QCOMPARE(m_repository->stored.saves, 0);
        m_clock->advance(0.01);
        QCOMPARE(m_repository->stored.saves, 1);
        QCOMPARE(m_repository->read(), withOffset(60));
        m_clock->advance(5);
        QCOMPARE(m_repository->stored.saves, 1);
    }

    void inPlaceChangesAlwaysNotifyButOnlyRealOnesAreSaved()
    {
        QSignalSpy changed(m_model.get(), &SettingsModel::settingsChanged);
        // update() notifies after every call, even if the function it ran left the value as it
        // was. Whether a save follows depends on a real difference.
        m_model->update([](AppSettings &settings) { settings.autoRefresh = settings.autoRefresh; });
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m_model->hasPendingSave());

        m_model->update(
            [](AppSettings &settings) { settings.lockedGroups[QStringLiteral("P")] = { QStringLiteral("g") }; });
        QCOMPARE(changed.count(), 2);
        m_clock->advance(kDebounce);
        QCOMPARE(m_repository->stored.saves, 1);
        QCOMPARE(m_repository->read().lockedGroups.value(QStringLiteral("P")), QStringList { QStringLiteral("g") });
    }

    void aLoadReplacesTheSettingsWithoutSavingThem()
    {
        // Goes straight to the store and is the one save counted at the end of this test: the
        // model adds none.
        awaitTask(m_repository->stored.saveSettings(withOffset(90)));
        QSignalSpy changed(m_model.get(), &SettingsModel::settingsChanged);

        StartedTask<void> loading(m_model->load());
        QVERIFY(m_model->isLoading());
        m_repository->gate.advance(1);
        loading.result();

        QVERIFY(!m_model->isLoading());
        QCOMPARE(m_model->settings(), withOffset(90));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m_model->hasPendingSave());

        // The same value again notifies nobody.
        StartedTask<void> again(m_model->load());
        m_repository->gate.advance(1);
        again.result();
        QCOMPARE(changed.count(), 1);
        m_clock->advance(5);
        QCOMPARE(m_repository->stored.saves, 1);
    }

    void aChangeDuringALoadIsKeptAndSaved()
    {
        awaitTask(m_repository->stored.saveSettings(withOffset(90)));
        StartedTask<void> loading(m_model->load());
        QVERIFY(m_model->isLoading());

        QSignalSpy changed(m_model.get(), &SettingsModel::settingsChanged);
        m_model->setSettings(withOffset(-30));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_model->settings(), withOffset(-30));
        // While a load runs, the change is in force but its save has not been scheduled yet.
        QVERIFY(!m_model->hasPendingSave());

        m_repository->gate.advance(1);
        loading.result();
        // The 90 from the store is dropped in favour of the newer change, and listeners hear
        // nothing of it.
        QCOMPARE(m_model->settings(), withOffset(-30));
        QCOMPARE(changed.count(), 1);

        m_clock->advance(kDebounce);
        // One save is the test's own, the other the model's, a full delay after the load ended.
        QCOMPARE(m_repository->stored.saves, 2);
        QCOMPARE(m_repository->read(), withOffset(-30));
    }

    void aLoadFirstWritesTheWaitingSave()
    {
        m_model->setSettings(withOffset(120));
        QVERIFY(m_model->hasPendingSave());

        StartedTask<void> loading(m_model->load());
        // The load wrote the waiting change at once, without the delay. Had it read first, the
        // store would still have held the old value and the 120 could have been overwritten by it.
        QCOMPARE(m_repository->stored.saves, 1);
        QVERIFY(!m_model->hasPendingSave());
        m_repository->gate.advance(1);
        loading.result();

        QCOMPARE(m_model->settings(), withOffset(120));
        m_clock->advance(5);
        QCOMPARE(m_repository->stored.saves, 1);
        QCOMPARE(m_repository->read(), withOffset(120));
    }

    void aFailedLoadKeepsTheSettingsAndTheMessageStaysUntilCleared()
    {
        m_repository->stored.failWith(FakeError::make(QStringLiteral("Datei kaputt")));
        QSignalSpy messages(m_model.get(), &SettingsModel::errorMessageChanged);
        // The cause goes into the log and not into the message for the user. Qt Test also fails
        // the test if this exact text is not logged.
        QTest::ignoreMessage(QtCriticalMsg, "Einstellungen nicht gelesen: Datei kaputt");

        StartedTask<void> failing(m_model->load());
        m_repository->gate.advance(1);
        failing.result();
        QCOMPARE(m_model->settings(), AppSettings());
        QCOMPARE(m_model->errorMessage(),
            QStringLiteral("Die Einstellungen konnten nicht gelesen werden. Es gelten die Standardwerte."));
        QCOMPARE(messages.count(), 1);
        QVERIFY(!m_model->isLoading());

        // The failure is lifted first, since it would hit the save on the next line as well.
        m_repository->stored.failWith(nullptr);
        awaitTask(m_repository->stored.saveSettings(withOffset(30)));
        StartedTask<void> succeeding(m_model->load());
        m_repository->gate.advance(1);
        succeeding.result();
        QCOMPARE(m_model->settings(), withOffset(30));
        // A later success does not take the message away; clearError() does. Calling it again
        // finds nothing to clear and sends no signal.
        QVERIFY(m_model->hasError());
        QCOMPARE(messages.count(), 1);

        m_model->clearError();
        QCOMPARE(m_model->errorMessage(), QString());
        QCOMPARE(messages.count(), 2);
        m_model->clearError();
        QCOMPARE(messages.count(), 2);
    }

    void aFailedSaveKeepsTheChangeAndIsNotRetried()
    {
        m_repository->stored.failWith(FakeError::make(QStringLiteral("Speicher voll")));
        QTest::ignoreMessage(QtCriticalMsg, "Einstellungen nicht gespeichert: Speicher voll");
        m_model->setSettings(withOffset(15));
        m_clock->advance(kDebounce);

        QCOMPARE(m_model->errorMessage(), QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."));
        QCOMPARE(m_model->settings(), withOffset(15));
        // No save is pending and nothing sleeps on the clock, so the store stays behind the
        // settings until something else causes a save.
        QVERIFY(!m_model->hasPendingSave());
        QCOMPARE(m_clock->pendingSleeps(), 0);

        // The next change is saved as usual.
        m_repository->stored.failWith(nullptr);
        m_model->setSettings(withOffset(45));
        m_clock->advance(kDebounce);
        // The failed attempt is not counted, so this is the second change alone.
        QCOMPARE(m_repository->stored.saves, 1);
        QCOMPARE(m_repository->read(), withOffset(45));
    }

    void flushWritesOnceAndAtOnce()
    {
        // flush() writes even when nothing has changed, which puts the defaults in the store.
        awaitTask(m_model->flush());
        QCOMPARE(m_repository->stored.saves, 1);
        QCOMPARE(m_repository->read(), AppSettings());

        m_model->setSettings(withOffset(-60));
        awaitTask(m_model->flush());
        QCOMPARE(m_repository->stored.saves, 2);
        QCOMPARE(m_repository->read(), withOffset(-60));
        // The flush has also replaced the delayed save, or a third one would arrive now.
        m_clock->advance(5);
        QCOMPARE(m_repository->stored.saves, 2);
    }

    void theDisplayZoneFollowsTheSettings_data()
    {
        QTest::addColumn<std::optional<QString>>("zoneID");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("named zone") << std::optional<QString>(QStringLiteral("Asia/Tokyo")) << QByteArray("Asia/Tokyo");
        // An unknown id, an empty one and none at all lead to the device's zone. It is asked for
        // when the rows are made because it differs between machines.
        QTest::newRow("unknown zone") << std::optional<QString>(QStringLiteral("Mars/Olympus_Mons"))
                                      << DisplayTimeZone::deviceDefault().id();
        QTest::newRow("empty text") << std::optional<QString>(QString()) << DisplayTimeZone::deviceDefault().id();
        QTest::newRow("none") << std::optional<QString>() << DisplayTimeZone::deviceDefault().id();
    }

    void theDisplayZoneFollowsTheSettings()
    {
        QFETCH(std::optional<QString>, zoneID);
        QFETCH(QByteArray, expected);

        QSignalSpy zoneChanged(m_model.get(), &SettingsModel::displayTimeZoneChanged);
        AppSettings settings;
        settings.timeZoneID = zoneID;
        m_model->setSettings(settings);
        QCOMPARE(m_model->displayTimeZone().id(), expected);
        // The signal reports a new zone, not a new setting. On a machine that is itself in
        // Asia/Tokyo, even the first row changes nothing and expects 0.
        QCOMPARE(zoneChanged.count(), expected == DisplayTimeZone::deviceDefault().id() ? 0 : 1);
    }

    void theDeviceZoneIsTheOneFirstReported()
    {
        // Asked before TZ is touched, because the first answer is the one that is kept. The other
        // zone must differ from it, so Chatham gives way to São Paulo on a machine that is in
        // Chatham.
        const QTimeZone first = DisplayTimeZone::deviceDefault();
        const QByteArray previous = qgetenv("TZ");
        const QByteArray other = first.id() == "Pacific/Chatham" ? "America/Sao_Paulo" : "Pacific/Chatham";
        qputenv("TZ", other);
        const QTimeZone systemNow = QTimeZone::systemTimeZone();
        const QTimeZone kept = DisplayTimeZone::deviceDefault();
        // qgetenv returns a null array for a variable that is not set, which an empty one is not,
        // so TZ is removed again in that case. This comes before the comparisons, which return
        // when they fail.
        if (previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous);

        // Proves that Qt noticed the new TZ. Without this, an unchanged device zone would show
        // nothing.
        QCOMPARE(systemNow.id(), other);
        QCOMPARE(kept, first);
    }

private:
    std::shared_ptr<ManualClock> m_clock;
    // Held by its own type so that the tests can reach the gate and the inner store; the model
    // works on the same object.
    std::shared_ptr<SlowSettingsRepository> m_repository;
    std::unique_ptr<SettingsModel> m_model;
};

QTEST_MAIN(SettingsModelTest)
#include "SettingsModelTest.moc"
