/*
 * Tests the PIN lock of a profile's groups: who is locked when, how long an unlock lasts, how
 * wrong PINs lead to a lockout, and what happens if the PIN store fails. Each test builds a
 * ParentalControl over a fake store, a settings model and a manual clock, so minutes pass without
 * waiting. An unlock opens a window of 600 seconds, and five wrong PINs bar checking for 60. The
 * PIN and the attempts live in the store, while the list of locked groups lives in the settings,
 * so one can change or fail without the other.
 */
#include "UI/Parental/ParentalControl.h"

#include "Core/Records/GroupKey.h"
#include "Core/Runtime/Text.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Lets an optional name travel through QVariant, which the data table columns and QFETCH need. It
// has to stand before the first such use.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString kPIN = QStringLiteral("4711");
const QString kWrongPIN = QStringLiteral("0000");
// Fixed so that the control under test and the helpers that read or write the settings address the
// same entry of lockedGroups.
const QUuid kProfile = QUuid(QStringLiteral("{6f1c3a52-0b7e-4d8a-9a57-2c1e5b0d9e11}"));

// A keychain that reads but refuses writes; with losesItem it drops the stored PIN before
// failing, as a replace that got halfway would.
class WriteFailingPINStore : public FakePINStore
{
public:
    bool losesItem = false;

    // The base class is called by its qualified name because this class's own removePIN throws.
    // Tests place the initial PIN the same way, through FakePINStore::setPIN.
    void setPIN(QString pin) override
    {
        if (losesItem)
            FakePINStore::removePIN();
        Q_UNUSED(pin);
        throw FakeError(QStringLiteral("Schlüsselbund gesperrt"));
    }
    void removePIN() override
    {
        if (losesItem)
            FakePINStore::removePIN();
        throw FakeError(QStringLiteral("Schlüsselbund gesperrt"));
    }
    // Fails whatever losesItem says, so a control on this store has to keep its count in memory.
    void setAttempts(PINAttempts attempts) override
    {
        Q_UNUSED(attempts);
        throw FakeError(QStringLiteral("Schlüsselbund gesperrt"));
    }
};

// A keychain whose answers about the PIN fail while the rest works.
class VerifyFailingPINStore : public FakePINStore
{
public:
    // hasPIN and setAttempts stay inherited and working, so a test can tell a failed check from a
    // wrong PIN.
    bool verifyPIN(QString pin) override
    {
        Q_UNUSED(pin);
        throw FakeError(QStringLiteral("Schlüsselbund gesperrt"));
    }
};

// Compares whole messages, not parts of them: a line with extra text before or after it does not
// count.
bool logged(const QtMessageRecorder &recorder, const QString &line)
{
    return recorder.messages().contains(line);
}

} // namespace

class ParentalControlTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the settings, the controls and the test, so one advance moves time for all of
    // them.
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<FakePINStore> m_store;
    std::unique_ptr<SettingsModel> m_settings;

    // Without an argument the control uses m_store; a test passes its own store to provoke
    // failures. The control gets a plain pointer to the settings, so it must be gone before
    // cleanup() resets them. Controls held as locals of a test meet that.
    std::unique_ptr<ParentalControl> make(std::shared_ptr<PINStore> store = {})
    {
        return std::make_unique<ParentalControl>(
            kProfile, m_settings.get(), store ? std::move(store) : m_store, m_clock);
    }

    // Writes the PIN straight into the store before the control exists, so the control starts with
    // a PIN it finds there and not one set through its own setPIN.
    std::unique_ptr<ParentalControl> withPIN()
    {
        m_store->setPIN(kPIN);
        return make();
    }

    // Replaces the profile's whole list, bypassing setLocked. The keys have the form area:name, as
    // in "live:Kinder".
    void lockGroups(const QStringList &keys)
    {
        m_settings->update([&](AppSettings &s) { s.lockedGroups[Text::uuidString(kProfile)] = keys; });
    }

    // Gives an empty list both for a missing entry and for an empty one; a test that must tell
    // them apart asks contains() as well.
    QStringList storedList() const { return m_settings->settings().lockedGroups.value(Text::uuidString(kProfile)); }

    // A failing QVERIFY leaves only this helper, not the calling test. The PIN must be refused
    // every time, which holds during a lockout too.
    void enterWrong(ParentalControl &control, int times)
    {
        for (int i = 0; i < times; ++i)
            QVERIFY(!control.verify(kWrongPIN));
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so no count, PIN or clock reading carries
    // over from one row to the next.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_store = std::make_shared<FakePINStore>();
        m_settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
    }

    void cleanup()
    {
        m_settings.reset();
        m_store.reset();
        m_clock.reset();
    }

    // The number picks the store's condition: 0 holds no PIN, 1 holds one, and 2 throws when
    // asked.
    void hasPINFollowsTheStoreAndAnUnreadableOneCountsAsSet_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("hasPIN");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("set") << 1 << true;
        QTest::newRow("unreadable") << 2 << true;
    }

    // A store that cannot be read is treated like one with a PIN, so listed groups stay locked
    // instead of opening on an error. The store must be prepared and the recorder running before
    // make(), since the status may be read and logged from then on. The user sees no error message
    // for it.
    void hasPINFollowsTheStoreAndAnUnreadableOneCountsAsSet()
    {
        QFETCH(int, stored);
        QFETCH(bool, hasPIN);
        if (stored == 1)
            m_store->setPIN(kPIN);
        if (stored == 2)
            m_store->failure = FakeError::make(QStringLiteral("Schlüsselbund gesperrt"));
        const QtMessageRecorder recorder;
        lockGroups({ GroupKey::key(GroupArea::live, QStringLiteral("Kinder")) });
        const auto control = make();
        QCOMPARE(control->hasPIN(), hasPIN);
        QCOMPARE(control->isLocked(GroupArea::live, QStringLiteral("Kinder")), hasPIN);
        QCOMPARE(logged(recorder, QStringLiteral("PIN-Status unbekannt: Schlüsselbund gesperrt")), stored == 2);
        QCOMPARE(control->errorMessage(), QString());
    }

    // Crosses three states with five questions, giving 15 rows. Being locked and being listed are
    // separate answers: "unlocked, listed" expects false for the first and true for the second.
    // The other rows show that area, case and surrounding spaces must all match exactly.
    void lockQuestionInEveryState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<GroupArea>("area");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("listed");
        const auto kinder = std::optional<QString>(QStringLiteral("Kinder"));
        const struct
        {
            const char *state;
            bool lockedWhenListed;
        } states[] = { { "no PIN", false }, { "locked", true }, { "unlocked", false } };
        for (const auto &s : states) {
            const QByteArray state(s.state);
            QTest::newRow((state + ", listed").constData())
                << QString::fromLatin1(s.state) << GroupArea(GroupArea::movie) << kinder << s.lockedWhenListed << true;
            QTest::newRow((state + ", other area").constData())
                << QString::fromLatin1(s.state) << GroupArea(GroupArea::live) << kinder << false << false;
            QTest::newRow((state + ", other case").constData())
                << QString::fromLatin1(s.state) << GroupArea(GroupArea::movie)
                << std::optional<QString>(QStringLiteral("kinder")) << false << false;
            QTest::newRow((state + ", spaces around").constData())
                << QString::fromLatin1(s.state) << GroupArea(GroupArea::movie)
                << std::optional<QString>(QStringLiteral(" Kinder ")) << false << false;
            QTest::newRow((state + ", no name").constData())
                << QString::fromLatin1(s.state) << GroupArea(GroupArea::movie) << std::optional<QString>() << false
                << false;
        }
    }

    // Only the group "Kinder" in the movie area is listed, so "no PIN, listed" shows that a list
    // entry without a PIN locks nothing.
    void lockQuestionInEveryState()
    {
        QFETCH(QString, state);
        QFETCH(GroupArea, area);
        QFETCH(std::optional<QString>, name);
        QFETCH(bool, locked);
        QFETCH(bool, listed);
        lockGroups({ QStringLiteral("movie:Kinder") });
        if (state != QLatin1String("no PIN"))
            m_store->setPIN(kPIN);
        const auto control = make();
        if (state == QLatin1String("unlocked"))
            QVERIFY(control->unlock(kPIN));
        QCOMPARE(control->isLocked(area, name), locked);
        // The list query takes a plain name, so the row without one can put only the lock
        // question.
        if (name)
            QCOMPARE(control->isGroupInLockList(area, *name), listed);
    }

    // Follows one window from prompt to relock. 599.5 seconds in it is still open; the next 0.5
    // makes 600 and the relock timer closes it. Opening and closing raise one revision each, which
    // tells bound views to ask again.
    void unlockOpensTheWindowAndTheRelockClosesItAfterTenMinutes()
    {
        lockGroups({ QStringLiteral("live:Kinder") });
        const auto control = withPIN();
        control->requestUnlock();
        QVERIFY(control->isPromptingPIN());
        // Attached after the prompt was requested, so the counts below start with the unlock.
        QSignalSpy revision(control.get(), &ParentalControl::revisionChanged);
        const Instant start = m_clock->now();

        QVERIFY(control->unlock(kPIN));
        QVERIFY(!control->isPromptingPIN());
        QCOMPARE(control->unlockedUntil(), std::optional<Instant>(start.addingSeconds(600)));
        QCOMPARE(revision.count(), 1);
        QVERIFY(!control->isLocked(GroupArea::live, QStringLiteral("Kinder")));

        m_clock->advance(599.5);
        QVERIFY(control->isUnlocked());
        m_clock->advance(0.5);
        QVERIFY(!control->isUnlocked());
        QCOMPARE(control->unlockedUntil(), std::nullopt);
        QCOMPARE(revision.count(), 2);
        QVERIFY(control->isLocked(GroupArea::live, QStringLiteral("Kinder")));
        // The relock has used up its sleep and left no further timer behind.
        QCOMPARE(m_clock->pendingSleeps(), 0);
    }

    // The end belongs to the closed side: one millisecond before it the window is open, at the
    // instant itself it is not.
    void windowEndsAtItsInstantExactly()
    {
        const auto control = withPIN();
        QVERIFY(control->unlock(kPIN));
        // The wall clock alone reaching the end closes the window (the uptime is still short).
        m_clock->setNow(control->unlockedUntil()->addingSeconds(-0.001));
        QVERIFY(control->isUnlocked());
        m_clock->setNow(*control->unlockedUntil());
        QVERIFY(!control->isUnlocked());
    }

    // Unlocking again at 300 seconds moves the end to 900. One pending sleep means the first
    // relock was dropped; had it survived, it would have closed the window at 600, where the test
    // still expects it open.
    void aSecondUnlockRestartsTheWindowWithOneRelock()
    {
        const auto control = withPIN();
        QVERIFY(control->unlock(kPIN));
        m_clock->advance(300);
        QVERIFY(control->unlock(kPIN));
        QCOMPARE(control->unlockedUntil(), std::optional<Instant>(m_clock->now().addingSeconds(600)));
        QCOMPARE(m_clock->pendingSleeps(), 1);
        m_clock->advance(300);
        QVERIFY(control->isUnlocked());
        m_clock->advance(300);
        QVERIFY(!control->isUnlocked());
        QCOMPARE(control->unlockedUntil(), std::nullopt);
    }

    // The second wrong PIN leaves a count of 1, not 2, because the unlock in between reset it.
    // lockNow() then clears only the window: the prompt, the count and the message stay as they
    // were.
    void lockNowClosesTheWindowAndLeavesTheRest()
    {
        const auto control = withPIN();
        control->requestUnlock();
        QVERIFY(!control->verify(kWrongPIN));
        control->requestUnlock();
        QVERIFY(control->unlock(kPIN));
        QVERIFY(!control->verify(kWrongPIN));
        control->requestUnlock();
        control->lockNow();
        QCOMPARE(control->unlockedUntil(), std::nullopt);
        QVERIFY(control->isPromptingPIN());
        QCOMPARE(control->failedAttempts(), 1);
        QCOMPARE(control->errorMessage(), QStringLiteral("Falsche PIN."));
    }

    // setNow moves the wall clock alone, while advance lets the uptime run as well. After going
    // back 3600 seconds and on 600, the wall clock is still well short of the window's end, so the
    // uptime has to close it. The lockout counts by uptime in both directions: jumps forward and
    // back leave its 60 seconds untouched.
    void movingTheWallClockNeitherLengthensTheWindowNorShortensTheLockout()
    {
        const auto control = withPIN();
        QVERIFY(control->unlock(kPIN));
        m_clock->setNow(m_clock->now().addingSeconds(-3600));
        m_clock->advance(600);
        QVERIFY(!control->isUnlocked());

        enterWrong(*control, 5);
        QVERIFY(control->remainingLockout());
        m_clock->setNow(m_clock->now().addingSeconds(3600));
        QCOMPARE(control->remainingLockout(), std::optional<double>(60));
        QVERIFY(!control->unlock(kPIN));
        m_clock->setNow(m_clock->now().addingSeconds(-7200));
        QCOMPARE(control->remainingLockout(), std::optional<double>(60));
        m_clock->advance(60);
        QCOMPARE(control->remainingLockout(), std::nullopt);
        QVERIFY(control->unlock(kPIN));
    }

    // Covers the case the relock timer misses. The lock question answers correctly at once from
    // the wall clock, but unlockedUntil is cleared only when the event loop runs, so a query does
    // not change state in the middle of a binding.
    void timeAsleepEndsTheWindowWhenTheProgramComesBack()
    {
        lockGroups({ QStringLiteral("live:Kinder") });
        const auto control = withPIN();
        QVERIFY(control->unlock(kPIN));
        QSignalSpy revision(control.get(), &ParentalControl::revisionChanged);
        // Asleep: the wall clock moves on, the uptime and the relock timer stand still.
        m_clock->setNow(m_clock->now().addingSeconds(3600));
        QVERIFY(control->isLocked(GroupArea::live, QStringLiteral("Kinder")));
        QVERIFY(control->unlockedUntil());

        // The query itself queues the close, so bound views follow.
        QCoreApplication::processEvents();
        QCOMPARE(control->unlockedUntil(), std::nullopt);
        QCOMPARE(revision.count(), 1);

        QVERIFY(control->unlock(kPIN));
        m_clock->setNow(m_clock->now().addingSeconds(3600));
        // Emitted by hand in place of a real return to the foreground. This path closes the window
        // directly, without another query or a pass through the event loop.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(control->unlockedUntil(), std::nullopt);
    }

    // The change signal fires once for four wrong PINs because the text stays the same. The fifth
    // starts the lockout, swaps the message and puts the count back to 0, so a new series begins
    // afterwards.
    void fiveWrongPINsStartALockout()
    {
        const auto control = withPIN();
        QSignalSpy message(control.get(), &ParentalControl::errorMessageChanged);
        enterWrong(*control, 4);
        QCOMPARE(control->failedAttempts(), 4);
        QCOMPARE(control->errorMessage(), QStringLiteral("Falsche PIN."));
        QCOMPARE(message.count(), 1);
        const Instant fifth = m_clock->now();
        QVERIFY(!control->verify(kWrongPIN));
        QCOMPARE(control->errorMessage(), QStringLiteral("Zu viele Versuche. Bitte warte kurz."));
        QCOMPARE(control->failedAttempts(), 0);
        QCOMPARE(control->lockoutUntil(), std::optional<Instant>(fifth.addingSeconds(60)));

        // Refused without counting, even the right PIN.
        m_clock->advance(59);
        QVERIFY(!control->unlock(kPIN));
        QCOMPARE(control->failedAttempts(), 0);
        QVERIFY(!control->isUnlocked());
        // 59 and 1 make exactly 60, and at that instant the lockout is already over.
        m_clock->advance(1);
        QCOMPARE(control->remainingLockout(), std::nullopt);
        QVERIFY(control->unlock(kPIN));
        QCOMPARE(control->errorMessage(), QString());
        // The end stays on record.
        QCOMPARE(control->lockoutUntil(), std::optional<Instant>(fifth.addingSeconds(60)));
    }

    // Four and four wrong PINs would pass the limit of five if the right one between them did not
    // clear the count.
    void aRightPINResetsTheCount()
    {
        const auto control = withPIN();
        enterWrong(*control, 4);
        QVERIFY(control->verify(kPIN));
        QCOMPARE(control->failedAttempts(), 0);
        enterWrong(*control, 4);
        QCOMPARE(control->remainingLockout(), std::nullopt);
        QCOMPARE(control->errorMessage(), QStringLiteral("Falsche PIN."));
    }

    // Three wrong PINs in one control and two in the next add up to five, since the count is read
    // from the store on construction. The inner scopes end each control before the next one
    // starts.
    void theCountAndTheLockoutOutliveARestart()
    {
        {
            const auto first = withPIN();
            enterWrong(*first, 3);
        }
        QCOMPARE(m_store->attempts().failedAttempts, 3);
        {
            // Another profile shares the device's count.
            const auto second
                = std::make_unique<ParentalControl>(QUuid::createUuid(), m_settings.get(), m_store, m_clock);
            QCOMPARE(second->failedAttempts(), 3);
            enterWrong(*second, 2);
            QVERIFY(second->remainingLockout());
        }
        m_clock->advance(20);
        // A restart: the uptime starts again elsewhere.
        m_clock = std::make_shared<ManualClock>(m_clock->now(), 5);
        const auto third = make();
        // The uptime of the earlier run means nothing now, so the rest is worked out from the
        // stored wall clock end: 60 seconds less the 20 that passed leaves 40.
        QCOMPARE(third->remainingLockout(), std::optional<double>(40));
        QVERIFY(!third->unlock(kPIN));
        m_clock->advance(40);
        QVERIFY(third->unlock(kPIN));
        QCOMPARE(m_store->attempts().failedAttempts, 0);
    }

    // A stored end one day ahead can come from a clock that was set back since. The remaining time
    // is capped at 60 seconds, so the user is not shut out for the whole 86400; the stored count
    // of 2 is taken over as it is.
    void aLockoutReadBackWithAClockPutBackLastsOneLockoutAtMost()
    {
        m_store->setPIN(kPIN);
        m_store->setAttempts(PINAttempts { 2, m_clock->now().addingSeconds(86400) });
        const auto control = make();
        QCOMPARE(control->failedAttempts(), 2);
        QCOMPARE(control->remainingLockout(), std::optional<double>(60));
        m_clock->advance(60);
        QVERIFY(control->unlock(kPIN));
    }

    // An error from the store says nothing about the PIN entered. The count stays at 2, neither
    // raised as for a wrong PIN nor cleared as for a right one, and the message differs from the
    // one for a wrong PIN.
    void storeFailuresWhileCheckingCountNothing()
    {
        auto store = std::make_shared<VerifyFailingPINStore>();
        store->FakePINStore::setPIN(kPIN);
        store->setAttempts(PINAttempts { 2, std::nullopt });
        const QtMessageRecorder recorder;
        const auto control = make(store);
        QVERIFY(!control->unlock(kPIN));
        QCOMPARE(control->errorMessage(), QStringLiteral("Die PIN konnte nicht geprüft werden."));
        QCOMPARE(control->failedAttempts(), 2);
        QVERIFY(logged(recorder, QStringLiteral("PIN nicht prüfbar: Schlüsselbund gesperrt")));
    }

    // The count is kept in the control as well as in the store, so a store that refuses writes
    // does not give unlimited tries. The failed write shows up in the log only.
    void attemptsThatCannotBeStoredStillCount()
    {
        auto store = std::make_shared<WriteFailingPINStore>();
        store->FakePINStore::setPIN(kPIN);
        const QtMessageRecorder recorder;
        const auto control = make(store);
        enterWrong(*control, 5);
        QVERIFY(control->remainingLockout());
        QVERIFY(logged(recorder, QStringLiteral("Fehlversuche nicht gespeichert: Schlüsselbund gesperrt")));
    }

    // Valid means four to six ASCII digits, and leading zeros are fine. "12 34" and "-1234" have
    // five characters, so it is the digit rule that refuses them, not the length. The full-width
    // and Arabic-Indic rows would pass a test that accepts any Unicode digit.
    void pinFormat_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four") << QStringLiteral("0123") << true;
        QTest::newRow("five") << QStringLiteral("01234") << true;
        QTest::newRow("six") << QStringLiteral("987654") << true;
        QTest::newRow("three") << QStringLiteral("123") << false;
        QTest::newRow("seven") << QStringLiteral("1234567") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("space inside") << QStringLiteral("12 34") << false;
        QTest::newRow("letter") << QStringLiteral("12a4") << false;
        QTest::newRow("sign") << QStringLiteral("-1234") << false;
        QTest::newRow("full-width") << QStringLiteral("１２３４") << false;
        QTest::newRow("arabic-indic") << QStringLiteral("١٢٣٤") << false;
        QTest::newRow("combining mark") << QStringLiteral("1234\u0301") << false;
    }

    // Puts the same input to the static check and to setPIN, so the two cannot drift apart. A
    // refused PIN must not reach the store, which is why hasPIN follows valid too.
    void pinFormat()
    {
        QFETCH(QString, pin);
        QFETCH(bool, valid);
        QCOMPARE(ParentalControl::isValidPIN(pin), valid);
        const auto control = make();
        QCOMPARE(control->setPIN(pin), valid);
        QCOMPARE(control->hasPIN(), valid);
        QCOMPARE(control->errorMessage(), valid ? QString() : QStringLiteral("Die PIN muss 4 bis 6 Ziffern haben."));
    }

    // Setting a PIN is not an unlock, so the first one leaves the groups closed. Replacing it
    // inside an open window does not end that window.
    void aNewPINOpensNoWindowAndKeepsAnOpenOne()
    {
        const auto control = make();
        QVERIFY(!control->hasPIN());
        QVERIFY(control->setPIN(kPIN));
        QVERIFY(control->hasPIN());
        QVERIFY(!control->isUnlocked());
        QVERIFY(control->unlock(kPIN));
        QVERIFY(control->setPIN(QStringLiteral("2468")));
        QVERIFY(control->isUnlocked());
        QVERIFY(control->verify(QStringLiteral("2468")));
    }

    // Each write is refused once with the old PIN intact and once after it was lost. The message
    // depends on the operation, while hasPIN depends on what is left in the store.
    void failedWritesReadHasPINAgain_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("losesItem");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasPIN");
        const QString save = QStringLiteral("Die PIN konnte nicht gespeichert werden.");
        const QString remove = QStringLiteral("Die PIN konnte nicht entfernt werden.");
        QTest::newRow("set refused") << false << false << save << true;
        QTest::newRow("set lost the old PIN") << false << true << save << false;
        QTest::newRow("removal refused") << true << false << remove << true;
        QTest::newRow("removal failed after removing") << true << true << remove << false;
    }

    // After a failed write the control may not assume the old or the new state; it has to agree
    // with the store. With losesItem set, the store is empty although the call failed, so hasPIN
    // turns false.
    void failedWritesReadHasPINAgain()
    {
        QFETCH(bool, remove);
        QFETCH(bool, losesItem);
        QFETCH(QString, message);
        QFETCH(bool, hasPIN);
        auto store = std::make_shared<WriteFailingPINStore>();
        store->FakePINStore::setPIN(kPIN);
        store->losesItem = losesItem;
        const QtMessageRecorder recorder;
        const auto control = make(store);
        QVERIFY(control->unlock(kPIN));
        const bool done = remove ? control->removePIN(kPIN) : control->setPIN(QStringLiteral("2468"));
        QVERIFY(!done);
        QCOMPARE(control->errorMessage(), message);
        QCOMPARE(control->hasPIN(), hasPIN);
        QCOMPARE(control->hasPIN(), store->hasPIN());
        // The window closes with a successful removal; a failed one leaves it open.
        QVERIFY(control->isUnlocked());
        QVERIFY(logged(recorder, message + QStringLiteral(" Schlüsselbund gesperrt")));
        // Neither the old PIN nor the new one may turn up in any logged message.
        const auto joined = recorder.messages().join(u'\n');
        QVERIFY(!joined.contains(kPIN));
        QVERIFY(!joined.contains(QStringLiteral("2468")));
    }

    // Removing needs the current PIN, and a wrong one counts like any other failed attempt. The
    // list stays in the settings but locks nothing without a PIN, which lets a later PIN restore
    // the same locks.
    void removingThePINClosesTheWindowAndKeepsTheList()
    {
        lockGroups({ QStringLiteral("live:Kinder") });
        const auto control = withPIN();
        QVERIFY(control->unlock(kPIN));
        QVERIFY(!control->removePIN(kWrongPIN));
        QCOMPARE(control->failedAttempts(), 1);
        QVERIFY(control->hasPIN());
        QVERIFY(control->removePIN(kPIN));
        QCOMPARE(control->unlockedUntil(), std::nullopt);
        QVERIFY(!control->hasPIN());
        QCOMPARE(control->errorMessage(), QString());
        QCOMPARE(storedList(), QStringList { QStringLiteral("live:Kinder") });
        QVERIFY(!control->isLocked(GroupArea::live, QStringLiteral("Kinder")));
        // A PIN set later locks the same groups again.
        QVERIFY(control->setPIN(kPIN));
        QVERIFY(control->isLocked(GroupArea::live, QStringLiteral("Kinder")));
    }

    // The current PIN is checked before the format of the new one. With the right PIN and a
    // malformed new one, the count therefore drops from 1 to 0 although the change is refused.
    void changeChecksTheCurrentPINFirst()
    {
        const auto control = withPIN();
        QVERIFY(!control->change(kWrongPIN, QStringLiteral("2468")));
        QCOMPARE(control->failedAttempts(), 1);
        // Asks the store directly, past the control's own counting, to see that the old PIN is
        // still the one in force.
        QVERIFY(m_store->verifyPIN(kPIN));

        QVERIFY(!control->change(kPIN, QStringLiteral("24a8")));
        QCOMPARE(control->errorMessage(), QStringLiteral("Die PIN muss 4 bis 6 Ziffern haben."));
        QCOMPARE(control->failedAttempts(), 0);
        QVERIFY(m_store->verifyPIN(kPIN));

        QVERIFY(control->change(kPIN, QStringLiteral("2468")));
        QVERIFY(m_store->verifyPIN(QStringLiteral("2468")));
    }

    // The list runs through A, then A and B, then B, then B again. All four edits report a
    // settings change, but the last leaves the list equal, so the revision rises only three times.
    void lockListEdits()
    {
        const auto control = make();
        QSignalSpy edits(m_settings.get(), &SettingsModel::settingsChanged);
        QSignalSpy revision(control.get(), &ParentalControl::revisionChanged);
        control->setLocked(true, GroupArea::live, QStringLiteral("A"));
        control->setLocked(true, GroupArea::live, QStringLiteral("B"));
        control->setLocked(false, GroupArea::live, QStringLiteral("A"));
        QCOMPARE(storedList(), QStringList { QStringLiteral("live:B") });
        control->setLocked(true, GroupArea::live, QStringLiteral("B"));
        QCOMPARE(storedList(), QStringList { QStringLiteral("live:B") });
        QCOMPARE(edits.count(), 4);
        QCOMPARE(revision.count(), 3);

        control->setLocked(false, GroupArea::live, QStringLiteral("B"));
        // Unlocking the last group leaves an empty list under the profile's key; the entry itself
        // is not removed.
        QVERIFY(m_settings->settings().lockedGroups.contains(Text::uuidString(kProfile)));
        QCOMPARE(storedList(), QStringList());

        // Another setting changes nothing the lock depends on.
        m_settings->update([](AppSettings &s) { s.autoRefresh = false; });
        QCOMPARE(revision.count(), 4);
        QVERIFY(m_settings->hasPendingSave());
    }

    // "Ä" sorts after "Zoo" because its code point is higher, not beside "A" as a language-aware
    // order would have it. The emoji must come after U+FF21: comparing UTF-16 units would put it
    // first, since its leading surrogate 0xD83D is smaller than 0xFF21. The area is part of the
    // key, so the live entry precedes the series ones.
    void lockListIsSortedByCodePoint()
    {
        const auto control = make();
        const QString names[] = { QStringLiteral("Zoo"), QStringLiteral("\U0001F600 Spass"), QStringLiteral("\uFF21"),
            QStringLiteral("Äpfel"), QStringLiteral("B") };
        for (const QString &name : names)
            control->setLocked(true, GroupArea::series, name);
        control->setLocked(true, GroupArea::live, QStringLiteral("Zoo"));
        QCOMPARE(storedList(),
            (QStringList { QStringLiteral("live:Zoo"), QStringLiteral("series:B"), QStringLiteral("series:Zoo"),
                QStringLiteral("series:Äpfel"), QStringLiteral("series:\uFF21"),
                QStringLiteral("series:\U0001F600 Spass") }));
        // Other profiles' lists stay apart.
        const auto other = std::make_unique<ParentalControl>(QUuid::createUuid(), m_settings.get(), m_store, m_clock);
        QVERIFY(!other->isGroupInLockList(GroupArea::live, QStringLiteral("Zoo")));
    }

    // Only the message is checked here; a view calls this once the user has seen the error.
    void clearErrorEmptiesTheMessage()
    {
        const auto control = withPIN();
        QVERIFY(!control->verify(kWrongPIN));
        control->clearError();
        QCOMPARE(control->errorMessage(), QString());
    }
};

// The generated main creates the application object that processEvents() and qGuiApp rely on. The
// moc include below it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ParentalControlTest)
#include "ParentalControlTest.moc"
