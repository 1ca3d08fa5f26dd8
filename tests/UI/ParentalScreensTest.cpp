/*
 * Loads the PIN prompt, the settings page and a locked group's row into a ScreenScene, sends them
 * clicks and keys, and checks both what the items show and what the ParentalControl behind them
 * reports. Before each test init() clears the stored entries and builds the clock, the PIN store,
 * the settings and the control, in the order in which they depend on each other; cleanup() takes
 * the control down and clears the entries again. Items are found by their object names, so a
 * renamed item in the QML needs the same change here. Time moves by the manual clock, so the
 * lockout passes without waiting.
 */
#include "Data/Keychain/KeychainItems.h"
#include "Data/Keychain/KeychainPINStore.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/RowList.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/SecretServiceCheck.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QtTest>

#include <memory>

// The PIN prompt and the parental pages over the real parental control, with the PIN in the
// Secret Service of the test session (scripts/test starts one with a throwaway keyring) under a
// service of the test's own.

namespace {

const QString kPINService = QStringLiteral("ch.zuvo.ondivo.test.parental-screens");
// Shared by the parental control, the imported movies and the catalogs' profile, so that all of
// them refer to the same profile.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("0b7c7d1e-5d55-4a55-8a11-2f0e3c4d5e60"));

// Taking a plain QObject pointer gives the variant the same type whichever subclass is passed; QML
// then checks the real class when it fills the required property.
QVariant object(QObject *value)
{
    return QVariant::fromValue(value);
}

// Answers false for an item that does not exist as well as for a hidden one, so a page may either
// hide a section or not create it. An item also counts as hidden when one of its parents is. Being
// scrolled out of view makes no difference.
bool shown(ScreenScene &scene, const QString &name)
{
    const QQuickItem *item = scene.find(name);
    return item && item->isVisible();
}

// Unlike shown(), this needs the item to exist.
QString textOf(ScreenScene &scene, const QString &name)
{
    return scene.find(name)->property("text").toString();
}

// Types into the item of that name, as a user who clicked into it would.
void type(ScreenScene &scene, const QString &name, const QString &text)
{
    // The focus change leaves the text already in the field alone, so the new keys edit it instead
    // of replacing it. The correction of the repeated PIN below depends on this.
    scene.find(name)->forceActiveFocus(Qt::MouseFocusReason);
    scene.type(text);
}

// The form row below `item` (in the drawn tree, where repeated rows live) with that label.
QQuickItem *rowLabelled(QQuickItem *item, const QString &label)
{
    // Searches depth first and tests a child before its descendants, so the first match in
    // drawing-tree order wins. An item without a label property reads as an empty string and is
    // passed over, as long as the wanted label is not empty itself.
    for (QQuickItem *child : item->childItems()) {
        if (child->property("label").toString() == label)
            return child;
        if (QQuickItem *found = rowLabelled(child, label))
            return found;
    }
    return nullptr;
}

// Callers wait on this with QTRY_VERIFY, because the sheet need not have finished opening or
// closing when the click returns.
bool sheetOpen(ScreenScene &scene)
{
    return scene.findObject(QStringLiteral("pinManageSheet"))->property("opened").toBool();
}

// Both names have to equal the accounts the PIN store writes to, or forgetPIN() would leave its
// entries behind.
const QString kPINAccount = QStringLiteral("parental-pin");
const QString kAttemptsAccount = QStringLiteral("parental-attempts");

// Clears the attempts along with the PIN: a count left by the lockout test would spoil the later
// check for exactly one failed attempt.
void forgetPIN()
{
    KeychainItems::remove(kPINService, kPINAccount);
    KeychainItems::remove(kPINService, kAttemptsAccount);
}

} // namespace

class ParentalScreensTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<KeychainPINStore> m_pins;
    // The control holds this as a plain pointer. Declared before m_parental, it is destroyed after
    // it.
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<ParentalControl> m_parental;

    // Builds a catalog that has just the given repository to show: the factory for providers
    // returns null, so nothing can be fetched. The model is handed to `owner`, which must outlive
    // the scene that displays it.
    VODCatalogModel *catalog(VODKind kind, const std::shared_ptr<VODRepository> &repository, QObject *owner)
    {
        Profile profile;
        profile.id = kProfileID;
        profile.name = QStringLiteral("Zuhause");
        return new VODCatalogModel(
            kind, profile, repository, std::make_shared<FakeCredentialStore>(),
            [](XtreamCredentials) -> std::shared_ptr<VODProviding> { return nullptr; }, [] { return false; }, m_clock,
            {}, owner);
    }

private Q_SLOTS:
    // Runs once before the first init(), which already needs the service to clear the entries.
    void initTestCase() { ONDIVO_REQUIRE_SECRET_SERVICE(); }

    void init()
    {
        // Stored entries outlast the process, so a run that broke off before cleanup() may have
        // left some. They go before the store and the control are built, which then start without
        // a PIN.
        forgetPIN();
        m_clock = std::make_shared<ManualClock>();
        m_pins = std::make_shared<KeychainPINStore>(kPINService);
        m_settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
        m_parental = std::make_unique<ParentalControl>(kProfileID, m_settings.get(), m_pins, m_clock);
    }

    void cleanup()
    {
        // The control goes first, so that it never sees its entries vanish. It also has to be gone
        // before the next init() replaces the settings it points to.
        m_parental.reset();
        forgetPIN();
    }

    void thePromptUnlocksEmptiesAWrongPINAndLocksOutAfterTooManyTries()
    {
        QtMessageRecorder warnings;
        QVERIFY(m_parental->setPIN(QStringLiteral("2468")));
        m_parental->requestUnlock();
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Parental"), QStringLiteral("PINPromptView"),
                     { { QStringLiteral("parental"), object(m_parental.get()) } }),
            qPrintable(scene.errors()));
        // The signal is declared in QML and has no C++ member to point to, hence the string form.
        QSignalSpy succeeded(scene.root(), SIGNAL(succeeded()));
        auto *unlock = scene.find(QStringLiteral("unlockButton"));
        // Nothing has been typed yet, and an empty field keeps the button disabled.
        QVERIFY(!unlock->isEnabled());

        // Attempts 1 to 4 give the wrong-PIN message, the fifth starts the lockout. After each of
        // them the field must be empty and focused again, so that the user can retype at once.
        for (int attempt = 1; attempt <= 5; ++attempt) {
            type(scene, QStringLiteral("pinField"), QStringLiteral("1111"));
            QVERIFY(unlock->isEnabled());
            scene.click(unlock);
            QCOMPARE(textOf(scene, QStringLiteral("pinField")), QString());
            QCOMPARE(scene.focusName(), QStringLiteral("pinField"));
            QCOMPARE(m_parental->errorMessage(),
                attempt < 5 ? ParentalControl::wrongPINMessage() : ParentalControl::tooManyAttemptsMessage());
        }
        // Locked out: typing does not enable the button until the minute is over.
        scene.type(QStringLiteral("2"));
        QVERIFY(!unlock->isEnabled());
        // One step past the duration, so the test does not depend on whether the last moment still
        // counts as locked.
        m_clock->advance(ParentalControl::lockoutDuration + 1);
        // The 2 typed during the lockout is still in the field, so these three digits complete
        // 2468.
        scene.type(QStringLiteral("468"));
        QVERIFY(unlock->isEnabled());
        scene.click(unlock);
        // Exactly one signal: the five failed clicks must not have sent any.
        QCOMPARE(succeeded.size(), 1);
        QVERIFY(!m_parental->isPromptingPIN());
        QVERIFY(m_parental->isUnlocked());
        QCOMPARE(warnings.messages(), QStringList());
    }

    void cancellingThePromptClearsItsFieldAndReopensWithoutAMessage()
    {
        QVERIFY(m_parental->setPIN(QStringLiteral("2468")));
        // Fails on purpose before the prompt is loaded, so that there is a message for it to
        // clear. Without this the empty-message check would prove nothing.
        QVERIFY(!m_parental->unlock(QStringLiteral("0000")));
        ScreenScene scene;
        QVERIFY(scene.load(QStringLiteral("Ondivo.Parental"), QStringLiteral("PINPromptView"),
            { { QStringLiteral("parental"), object(m_parental.get()) } }));
        // Opening clears the model's message.
        QCOMPARE(m_parental->errorMessage(), QString());
        QSignalSpy cancelled(scene.root(), SIGNAL(cancelled()));
        type(scene, QStringLiteral("pinField"), QStringLiteral("12"));
        scene.click(scene.find(QStringLiteral("cancelButton")));
        QCOMPARE(cancelled.size(), 1);
        // The half-typed 12 must not be there when the prompt is used again.
        QCOMPARE(scene.root()->property("pin").toString(), QString());
    }

    void theSettingsPageFollowsThePINAndLocksGroups()
    {
        QtMessageRecorder warnings;
        auto repository = std::make_shared<FakeVODRepository>(m_clock);
        // Waits until the import is done, so the page finds the movies when it loads. The series
        // catalog reads the same repository but gets no items, which the check for its empty
        // section needs.
        awaitTask(repository->importItems(kProfileID, VODKind::movie,
            FakeStreams::of(QList<VODItem> { RecordBuilders::vodItem(VODKind::movie, 1, QStringLiteral("Krimi")),
                RecordBuilders::vodItem(VODKind::movie, 2, QStringLiteral("Trickfilm")) })));
        // Declared before the list and the scene, so it is destroyed last. The list lives on the
        // stack and leaves its parent when it goes; in the reverse order the parent would delete
        // it first.
        QObject owner;
        RowList liveGroups({}, &owner);
        RowList::Row sport;
        // With id and title alike, one name serves both to find the row by its label and to ask
        // the lock list.
        sport.id = sport.title = QStringLiteral("Sport");
        liveGroups.setRows({ sport });

        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Parental"), QStringLiteral("ParentalSettingsView"),
                     { { QStringLiteral("parental"), object(m_parental.get()) },
                         { QStringLiteral("liveGroups"), object(&liveGroups) },
                         { QStringLiteral("movies"), object(catalog(VODKind::movie, repository, &owner)) },
                         { QStringLiteral("series"), object(catalog(VODKind::series, repository, &owner)) } }),
            qPrintable(scene.errors()));
        // Without a PIN: only the way to set one, and nothing is asked.
        QVERIFY(shown(scene, QStringLiteral("noPINSection")));
        QVERIFY(!shown(scene, QStringLiteral("area0")));
        QVERIFY(!m_parental->isPromptingPIN());

        // Create: differing entries store nothing, then a valid PIN closes the sheet.
        scene.click(scene.find(QStringLiteral("createPIN")));
        QTRY_VERIFY(sheetOpen(scene));
        type(scene, QStringLiteral("newField"), QStringLiteral("1357"));
        type(scene, QStringLiteral("repeatedField"), QStringLiteral("1358"));
        scene.click(scene.find(QStringLiteral("submitButton")));
        QCOMPARE(scene.findObject(QStringLiteral("pinManageSheet"))->property("footerText").toString(),
            QStringLiteral("Die PINs stimmen nicht überein."));
        QVERIFY(!m_parental->hasPIN());
        // The backspace removes the last digit of what is already there: 1358 becomes 135, then
        // 1357, which matches the first entry.
        type(scene, QStringLiteral("repeatedField"), QStringLiteral("\b7"));
        scene.click(scene.find(QStringLiteral("submitButton")));
        QTRY_VERIFY(!sheetOpen(scene));
        QVERIFY(m_parental->hasPIN());
        // A new PIN opens no window.
        QVERIFY(shown(scene, QStringLiteral("lockedSection")));

        // Unlocks on the control itself, not through the prompt: the page has to follow the change
        // by its bindings.
        QVERIFY(m_parental->unlock(QStringLiteral("1357")));
        QVERIFY(shown(scene, QStringLiteral("managePIN")));
        QTRY_VERIFY(shown(scene, QStringLiteral("area1")));
        QVERIFY(!shown(scene, QStringLiteral("lockedSection")));

        // The live group's switch writes the lock list; the series section has no groups.
        auto *area2 = scene.find(QStringLiteral("area2"));
        // Each area has an item of this name, so the search starts at the area and not at the
        // scene.
        QVERIFY(area2->findChild<QQuickItem *>(QStringLiteral("noGroups"))->isVisible());
        auto *live = scene.find(QStringLiteral("area0"));
        QVERIFY(!live->findChild<QQuickItem *>(QStringLiteral("noGroups"))->isVisible());
        QQuickItem *sportSwitch = rowLabelled(live, QStringLiteral("Sport"));
        QVERIFY(sportSwitch);
        // Below the fold of the window: reached by keyboard.
        sportSwitch->forceActiveFocus(Qt::TabFocusReason);
        // Space toggles the focused switch. The two checks that follow tell apart a switch that
        // merely looks on and one that has also reached the lock list.
        scene.press(Qt::Key_Space);
        QVERIFY(m_parental->isGroupInLockList(GroupArea::live, QStringLiteral("Sport")));
        QVERIFY(sportSwitch->property("checked").toBool());

        // Change with a wrong current PIN counts an attempt and says so.
        scene.click(scene.find(QStringLiteral("changePIN")));
        QTRY_VERIFY(sheetOpen(scene));
        // The two new entries agree and have a valid length, so the wrong current PIN is the one
        // reason left for the refusal.
        type(scene, QStringLiteral("currentField"), QStringLiteral("0000"));
        type(scene, QStringLiteral("newField"), QStringLiteral("2468"));
        type(scene, QStringLiteral("repeatedField"), QStringLiteral("2468"));
        scene.click(scene.find(QStringLiteral("submitButton")));
        QCOMPARE(m_parental->errorMessage(), ParentalControl::wrongPINMessage());
        QCOMPARE(m_parental->failedAttempts(), qint64(1));
        // Closes the sheet without a change, so 1357 remains the PIN that the removal below has to
        // give.
        scene.press(Qt::Key_Escape);
        QTRY_VERIFY(!sheetOpen(scene));

        // Remove: the page goes back to setting a PIN.
        scene.click(scene.find(QStringLiteral("removePIN")));
        QTRY_VERIFY(sheetOpen(scene));
        QVERIFY(!shown(scene, QStringLiteral("newField")));
        // The message from the failed change must not show up again when the sheet opens for
        // removal.
        QCOMPARE(scene.findObject(QStringLiteral("pinManageSheet"))->property("footerText").toString(), QString());
        type(scene, QStringLiteral("currentField"), QStringLiteral("1357"));
        scene.click(scene.find(QStringLiteral("submitButton")));
        QTRY_VERIFY(!sheetOpen(scene));
        QVERIFY(!m_parental->hasPIN());
        QVERIFY(shown(scene, QStringLiteral("noPINSection")));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void aLockedGroupsRowLeadsToThePrompt()
    {
        QVERIFY(m_parental->setPIN(QStringLiteral("2468")));
        ScreenScene scene;
        // The wrapper adds the property the row itself lacks here and connects the row's signal to
        // the control, as a page would.
        QVERIFY2(scene.loadQml("import QtQuick\n"
                               "import Ondivo.Parental\n"
                               "LockedGroupRow {\n"
                               "    required property ParentalControl parental\n"
                               "    name: \"Erwachsene\"\n"
                               "    onUnlock: parental.requestUnlock()\n"
                               "}\n",
                     { { QStringLiteral("parental"), object(m_parental.get()) } }),
            qPrintable(scene.errors()));
        // Starts with nothing focused by the test, so this also proves that the button can be
        // reached by keyboard alone.
        scene.press(Qt::Key_Tab);
        QCOMPARE(scene.focusName(), QStringLiteral("unlockButton"));
        scene.press(Qt::Key_Return);
        QVERIFY(m_parental->isPromptingPIN());
    }

    void openingThePageWithAPINAsksForItAtOnce()
    {
        QVERIFY(m_parental->setPIN(QStringLiteral("2468")));
        auto repository = std::make_shared<FakeVODRepository>(m_clock);
        QObject owner;
        // Left without rows: the page must ask for the PIN whatever it has to list.
        RowList liveGroups({}, &owner);
        ScreenScene scene;
        QVERIFY(scene.load(QStringLiteral("Ondivo.Parental"), QStringLiteral("ParentalSettingsView"),
            { { QStringLiteral("parental"), object(m_parental.get()) },
                { QStringLiteral("liveGroups"), object(&liveGroups) },
                { QStringLiteral("movies"), object(catalog(VODKind::movie, repository, &owner)) },
                { QStringLiteral("series"), object(catalog(VODKind::series, repository, &owner)) } }));
        QVERIFY(m_parental->isPromptingPIN());
        QVERIFY(shown(scene, QStringLiteral("lockedSection")));
        // Cancelling the prompt leaves the page asking for the PIN.
        m_parental->setPromptingPIN(false);
        QVERIFY(shown(scene, QStringLiteral("lockedSection")));
    }
};

QTEST_MAIN(ParentalScreensTest)
#include "ParentalScreensTest.moc"
