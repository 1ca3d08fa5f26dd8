/*
 * Drives the application model through launch, refresh, sign-out, profile selection and deep
 * links, then compares its phase and profile list with what the stores behind it hold. The fixture
 * builds new stores, an action log and a model for each test function and each data row. A test
 * first fills the profile store and the keyring, then starts the model, because launch is what
 * reads and reconciles them. Later changes go straight into the store, as if another device had
 * made them. The callbacks handed to the model write to one shared action list, so the tests can
 * check which ran and in what order.
 */
#include "UI/App/AppModel.h"

#include "Core/Rules/SourceFingerprint.h"
#include "Core/Runtime/Text.h"
#include "Data/Keychain/KeychainCredentialStore.h"
#include "Data/Keychain/KeychainError.h"
#include "Data/Keychain/KeychainItems.h"
#include "Data/Maintenance/UserDataMaintenance.h"
#include "Data/UserData/UserDefaultsActiveProfileStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/SecretServiceCheck.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/UserDataStores.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The application model against the real user-data store in a temporary folder, the real
// active-profile key in a defaults file of its own and the real keyring (a test service, so a
// developer's items are never touched).

namespace {

const QString kService = QStringLiteral("ch.zuvo.ondivo.test.app-credentials");
// The item data that no credentials reader accepts.
const QString kCorrupt = QStringLiteral("!");

// A survivor and its duplicate: "09…" sorts before "0A…".
const QUuid kSurvivor(QStringLiteral("{09000000-0000-4000-8000-000000000000}"));
// The tests expect the survivor to be chosen by the smaller id and not by age: most merge rows
// store the duplicate first and still keep the survivor.
const QUuid kDuplicate(QStringLiteral("{0a000000-0000-4000-8000-000000000000}"));
const QUuid kFirst(QStringLiteral("{6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01}"));
const QUuid kSecond(QStringLiteral("{6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c02}"));
// No test stores a profile under this id. As the stored active id it names nothing, and when it is
// still there after a refresh, the model has written no id.
const QUuid kUnknown(QStringLiteral("{6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9cff}"));

using Profiles = QList<Profile>;
// Per profile id: the password of its portal credentials, or kCorrupt.
using Keyring = QHash<QUuid, QString>;
using Phase = AppModel::Phase;

// Only the password varies, so keyring() can recognise an item by comparing it with credentials
// built from each password it knows.
SourceCredentials credentials(const QString &password)
{
    return RecordBuilders::portal(QStringLiteral("http://portal.example:8080"), QStringLiteral("anna"), password);
}

// Profiles with equal fingerprints count as duplicates at launch, so a test that needs several
// separate profiles passes its own values. std::nullopt makes a profile whose fingerprint is still
// to be filled in from its credentials.
Profile profile(QUuid id, const QString &name, std::optional<QString> fingerprint = QStringLiteral("fp-own"))
{
    return Profile { id, name, ProfileKind::xtream, std::move(fingerprint) };
}

// The profile store of the fixture, which a test can make unreadable.
class SwitchableProfileRepository : public ProfileRepository
{
public:
    explicit SwitchableProfileRepository(std::shared_ptr<ProfileRepository> stored)
        : m_stored(std::move(stored))
    { }

    // Looked at on each call of profiles(), so a test can flip it between two starts of the same
    // model. The other operations go on to the real store whatever it says.
    bool unreadable = false;

    // A plain function that returns a task, not a coroutine: the flag is checked at the call, and
    // the caller gets either the store's own task or the failing one.
    QCoro::Task<QList<Profile>> profiles() override
    {
        if (unreadable)
            return failingRead();
        return m_stored->profiles();
    }
    QCoro::Task<> addProfile(Profile profile) override { return m_stored->addProfile(std::move(profile)); }
    QCoro::Task<> deleteProfile(QUuid profileID) override { return m_stored->deleteProfile(profileID); }
    QCoro::Task<std::optional<LiveResumeState>> liveResumeState(QUuid profileID) override
    {
        return m_stored->liveResumeState(profileID);
    }
    QCoro::Task<> saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID) override
    {
        return m_stored->saveLiveResumeState(std::move(state), profileID);
    }

private:
    static QCoro::Task<QList<Profile>> failingRead()
    {
        throw FakeError(QStringLiteral("Speicher nicht lesbar"));
        // Never reached, but it makes the function a coroutine. Without it the exception would
        // leave the call itself instead of coming out when the task is awaited.
        co_return {};
    }

    std::shared_ptr<ProfileRepository> m_stored;
};

// What the merged map of the maintenance holds, as the merge action hands it on.
QCoro::Task<QHash<QUuid, QUuid>> mergedPlan(UserDataMaintenance maintenance)
{
    // The maintenance object is a by-value parameter, so the coroutine owns a copy that lives
    // until the merge has finished.
    const ProfileMergeResult result = co_await maintenance.mergeDuplicateProfiles();
    co_return result.plan;
}

} // namespace

// Test data columns keep their values through Qt's meta-type system, which needs to know these
// types. Lists and hashes such as Profiles and Keyring need no line, as Qt handles its own
// containers once the element types are known.
Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Profile)
Q_DECLARE_METATYPE(std::optional<QUuid>)

class AppModelTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // Optional so that init() can build it anew and cleanup() can let it go at a fixed point,
    // after everything that uses it.
    std::optional<UserDataStores> m_stores;
    // What the model reads and writes through. The fixture uses m_stores->profiles directly
    // instead, so it can still read and write while this one is switched to unreadable.
    std::shared_ptr<SwitchableProfileRepository> m_repository;
    std::shared_ptr<UserDefaultsActiveProfileStore> m_active;
    std::shared_ptr<KeychainCredentialStore> m_keyring;
    // What the clean-up actions did, in order: "stop:", "clean1:", "clean2:" or "local:" and the
    // profile's id.
    std::shared_ptr<QStringList> m_actions;
    // The clean-up action that fails, when any.
    std::shared_ptr<QString> m_failingCleanup;
    std::unique_ptr<AppModel> m_model;
    // Ids whose keyring items cleanup() removes. The real keyring outlives the test, so an id
    // written outside this list would leave its item behind for later runs.
    QList<QUuid> m_touched;

    // Expected lists are built with this function too, so both sides of a comparison shorten the
    // id in the same way.
    static QString tag(const QString &action, QUuid id) { return action + u':' + Text::uuidString(id).left(2); }

    AppModel::Cleanup recording(const QString &name)
    {
        // The closure shares the list and the failing name instead of capturing the fixture. The
        // name is read when the action runs, so a test can choose the failing action after the
        // model has been built.
        const std::shared_ptr<QStringList> actions = m_actions;
        const std::shared_ptr<QString> failing = m_failingCleanup;
        // Not a coroutine itself: it logs at once and returns the task of a static function
        // without captures, so no suspended coroutine refers back to this closure.
        return [actions, failing, name](QUuid id) -> QCoro::Task<> {
            // Logged before the outcome is decided, so a failing action appears in the list as
            // well.
            actions->append(tag(name, id));
            return *failing == name ? failed() : done();
        };
    }

    static QCoro::Task<> done() { co_return; }
    // The exception is held in the task until the model awaits it; the unreachable co_return
    // serves the same purpose as in failingRead().
    static QCoro::Task<> failed()
    {
        throw FakeError();
        co_return;
    }

    // init() calls this for the usual model; a test may call it again to replace that model with
    // one that does no merging.
    void makeModel(bool withMerging = true)
    {
        std::optional<ProfileMerging> merging;
        if (withMerging) {
            // Built on the real store and not on m_repository, so the unreadable switch does not
            // reach the merge. Inside the lambdas the captured copy is const, which is why each
            // call works on a further copy.
            const UserDataMaintenance maintenance(*m_stores->profiles, m_clock);
            merging
                = ProfileMerging { [maintenance] { return UserDataMaintenance(maintenance).plannedProfileMerges(); },
                      [maintenance] { return mergedPlan(maintenance); } };
        }
        const std::shared_ptr<QStringList> actions = m_actions;
        // The first clean-up list runs for a profile that is signed out, the second for a
        // duplicate that a merge has removed. The last callback stops a profile's activity and is
        // expected before the first sign-out clean-up.
        m_model = std::make_unique<AppModel>(
            m_repository, m_active, m_keyring,
            QList<AppModel::Cleanup> { recording(QStringLiteral("clean1")), recording(QStringLiteral("clean2")) },
            QList<AppModel::Cleanup> { recording(QStringLiteral("local")) },
            [actions]() -> QCoro::Task<> {
                // Logged once per start, whether or not the launch then succeeds.
                actions->append(QStringLiteral("prepare"));
                return done();
            },
            merging, [actions](QUuid id) { actions->append(tag(QStringLiteral("stop"), id)); });
    }

    void store(const Profiles &profiles, const Keyring &keyring)
    {
        // The clock moves on after each profile, so the creation times differ and the list order
        // is the order given here. The first profile is therefore the oldest, which launch falls
        // back to when no stored id fits.
        for (const Profile &added : profiles) {
            awaitTask(m_stores->profiles->addProfile(added));
            m_clock->advance(1);
        }
        for (auto item = keyring.cbegin(); item != keyring.cend(); ++item) {
            // Noted before the write, so the item is removed even when the test stops in between.
            m_touched.append(item.key());
            // kCorrupt is only the marker for this case. The bytes written are "geheim", placed
            // under the account name the credential store looks up, so it finds an item but cannot
            // read credentials from it.
            if (item.value() == kCorrupt)
                KeychainItems::replace(kService, KeychainCredentialStore::account(item.key()), "geheim");
            else
                m_keyring->saveCredentials(credentials(item.value()), item.key());
        }
    }

    // The reverse of store(): it reads the items back in the same form, so a test can compare the
    // keyring before and after. An id without an item does not appear in the result.
    Keyring keyring(const QList<QUuid> &ids)
    {
        Keyring found;
        for (const QUuid &id : ids) {
            try {
                if (const std::optional<SourceCredentials> item = m_keyring->loadCredentials(id)) {
                    // Only these two passwords are recognised. An item with another one is left
                    // out as if it did not exist, so a test that uses a new password has to add it
                    // here.
                    for (const QString &password : { QStringLiteral("alt"), QStringLiteral("neu") }) {
                        if (*item == credentials(password))
                            found.insert(id, password);
                    }
                }
            } catch (const KeychainError &) {
                // Every KeychainError is reported as kCorrupt, whatever its cause; other
                // exceptions end the test.
                found.insert(id, kCorrupt);
            }
        }
        return found;
    }

    // Asks the store behind the model, so a comparison shows what was really saved and not just
    // what the model holds in memory.
    Profiles storedProfiles() { return awaitTask(m_stores->profiles->profiles()); }

    void start() { awaitTask(m_model->start()); }

private Q_SLOTS:
    // Qt Test runs this once before everything else, and runs no test function when it fails or
    // skips.
    void initTestCase() { ONDIVO_REQUIRE_SECRET_SERVICE(); }

    // Runs before each test function and before each data row, so no row sees what an earlier one
    // left.
    void init()
    {
        m_clock = std::make_shared<ManualClock>(Instant(1'750'000'000));
        m_stores.emplace(m_clock);
        m_repository = std::make_shared<SwitchableProfileRepository>(m_stores->profiles);
        // The defaults file lies in the folder of the stores, so the active id is as short-lived
        // as they are.
        m_active = std::make_shared<UserDefaultsActiveProfileStore>(
            UserDefaults::inFile(m_stores->folder.filePath(QStringLiteral("defaults.ini"))));
        m_keyring = std::make_shared<KeychainCredentialStore>(kService);
        m_actions = std::make_shared<QStringList>();
        m_failingCleanup = std::make_shared<QString>();
        // Listed up front because the model writes items itself: a merge can create one for the
        // survivor that store() never saw.
        m_touched = { kSurvivor, kDuplicate, kFirst, kSecond };
        // Comes last, because the model and its callbacks take copies of the shared pointers set
        // above.
        makeModel();
    }

    void cleanup()
    {
        // The model goes first, since it holds the repository, the keyring store and the
        // maintenance copies. Qt calls cleanup() after a failed comparison too, so the keyring
        // items are removed in that case as well.
        m_model.reset();
        for (const QUuid &id : std::as_const(m_touched))
            KeychainItems::remove(kService, KeychainCredentialStore::account(id));
        // Gives up its hold on the profile store before the stores themselves are taken down.
        m_repository.reset();
        m_stores.reset();
    }

    void launch_data()
    {
        QTest::addColumn<Profiles>("stored");
        QTest::addColumn<Keyring>("keyringBefore");
        QTest::addColumn<std::optional<QUuid>>("activeBefore");
        QTest::addColumn<Profiles>("loaded");
        QTest::addColumn<Keyring>("keyringAfter");
        QTest::addColumn<std::optional<QUuid>>("activeAfter");
        QTest::addColumn<QStringList>("localCleanups");
        QTest::addColumn<bool>("logged");

        // Different fingerprints keep these two from being merged.
        const Profile first = profile(kFirst, QStringLiteral("Erstes"), QStringLiteral("fp-1"));
        const Profile second = profile(kSecond, QStringLiteral("Zweites"), QStringLiteral("fp-2"));
        const Profile survivor = profile(kSurvivor, QStringLiteral("Bleibt"), QStringLiteral("fp-gleich"));
        const Profile duplicate = profile(kDuplicate, QStringLiteral("Doppelt"), QStringLiteral("fp-gleich"));
        const Profile bare = profile(kFirst, QStringLiteral("Ohne"), std::nullopt);
        Profile filled = bare;
        // Computed from the same credentials the row puts into the keyring, so the expected value
        // follows the fingerprint rule if that changes.
        filled.sourceFingerprint = SourceFingerprint::fingerprint(credentials(QStringLiteral("alt")));
        const Keyring both { { kSurvivor, QStringLiteral("alt") }, { kDuplicate, QStringLiteral("neu") } };
        // Neither result has an entry for the duplicate: after a merge its item must be gone,
        // whichever password the survivor ends up with.
        const Keyring taken { { kSurvivor, QStringLiteral("neu") } };
        const Keyring kept { { kSurvivor, QStringLiteral("alt") } };
        const QStringList duplicateCleaned { tag(QStringLiteral("local"), kDuplicate) };
        const std::optional<QUuid> none;

        QTest::newRow("first launch") << Profiles {} << Keyring {} << none << Profiles {} << Keyring {} << none
                                      << QStringList {} << false;
        // Both profiles stay; kFirst was stored first, so it is shown and replaces kUnknown as the
        // active id.
        QTest::newRow("stored id names no profile: the oldest, written back")
            << Profiles { first, second } << Keyring {} << std::optional(kUnknown) << Profiles { first, second }
            << Keyring {} << std::optional(kFirst) << QStringList {} << false;
        QTest::newRow("stored id") << Profiles { first, second } << Keyring {} << std::optional(kSecond)
                                   << Profiles { first, second } << Keyring {} << std::optional(kSecond)
                                   << QStringList {} << false;
        QTest::newRow("no credentials: no fingerprint, no log")
            << Profiles { bare } << Keyring {} << none << Profiles { bare } << Keyring {} << std::optional(kFirst)
            << QStringList {} << false;
        QTest::newRow("fingerprint from the credentials")
            << Profiles { bare } << Keyring { { kFirst, QStringLiteral("alt") } } << none << Profiles { filled }
            << Keyring { { kFirst, QStringLiteral("alt") } } << std::optional(kFirst) << QStringList {} << false;
        // The unreadable item stays where it is, the fingerprint stays empty and the launch goes
        // on without a log message.
        QTest::newRow("unreadable credentials count as none")
            << Profiles { bare } << Keyring { { kFirst, kCorrupt } } << none << Profiles { bare }
            << Keyring { { kFirst, kCorrupt } } << std::optional(kFirst) << QStringList {} << false;
        // The profile in use decides whose credentials win. Here that is the duplicate with "neu",
        // so the survivor's "alt" is overwritten, the active id moves to the survivor and the
        // local clean-up runs for the duplicate.
        QTest::newRow("duplicate in use: its credentials go to the survivor")
            << Profiles { duplicate, survivor } << both << std::optional(kDuplicate) << Profiles { survivor } << taken
            << std::optional(kSurvivor) << duplicateCleaned << false;
        QTest::newRow("survivor in use keeps its credentials")
            << Profiles { duplicate, survivor } << both << std::optional(kSurvivor) << Profiles { survivor } << kept
            << std::optional(kSurvivor) << duplicateCleaned << false;
        // The survivor is in use, but its item cannot be read, so it takes "neu" from the
        // duplicate instead of staying without credentials.
        QTest::newRow("survivor's credentials unreadable")
            << Profiles { duplicate, survivor }
            << Keyring { { kSurvivor, kCorrupt }, { kDuplicate, QStringLiteral("neu") } } << std::optional(kSurvivor)
            << Profiles { survivor } << taken << std::optional(kSurvivor) << duplicateCleaned << false;
        // The credentials that would have to move cannot be read. Merging would lose the login, so
        // both profiles, both items and the active id stay as they were; one message is logged,
        // and the duplicate still goes live.
        QTest::newRow("duplicate's credentials unreadable: stops before the merge")
            << Profiles { survivor, duplicate }
            << Keyring { { kSurvivor, QStringLiteral("alt") }, { kDuplicate, kCorrupt } } << std::optional(kDuplicate)
            << Profiles { survivor, duplicate }
            << Keyring { { kSurvivor, QStringLiteral("alt") }, { kDuplicate, kCorrupt } } << std::optional(kDuplicate)
            << QStringList {} << true;
    }

    void launch()
    {
        QFETCH(Profiles, stored);
        QFETCH(Keyring, keyringBefore);
        QFETCH(std::optional<QUuid>, activeBefore);
        QFETCH(Profiles, loaded);
        QFETCH(Keyring, keyringAfter);
        QFETCH(std::optional<QUuid>, activeAfter);
        QFETCH(QStringList, localCleanups);
        QFETCH(bool, logged);

        store(stored, keyringBefore);
        m_active->setActiveProfileID(activeBefore);
        QCOMPARE(m_model->phase(), Phase::launching());
        // Set up before the start, so the single change expected at the end proves that launch
        // goes straight from launching to its final phase.
        QSignalSpy phaseChanges(m_model.get(), &AppModel::phaseChanged);
        {
            // Recording ends with this block, so only messages from the launch itself are counted.
            QtMessageRecorder messages;
            start();
            QCOMPARE(messages.messages().filter(QStringLiteral("Profile nicht abgeglichen: ")).size(), logged ? 1 : 0);
        }

        QCOMPARE(m_model->profiles(), loaded);
        // The same expectation as for the model: a filled-in fingerprint or a merge has to reach
        // the store as well.
        QCOMPARE(storedProfiles(), loaded);
        QCOMPARE(m_model->hasProfiles(), !loaded.isEmpty());
        // Asks for all four ids, so an item left behind for a merged profile shows up as an extra
        // entry.
        QCOMPARE(keyring({ kSurvivor, kDuplicate, kFirst, kSecond }), keyringAfter);
        QCOMPARE(m_active->activeProfileID(), activeAfter);
        // Preparation has to come before any clean-up a merge causes.
        QStringList expectedActions { QStringLiteral("prepare") };
        expectedActions += localCleanups;
        QCOMPARE(*m_actions, expectedActions);
        if (loaded.isEmpty()) {
            QCOMPARE(m_model->phase(), Phase::needsLogin());
        } else {
            // Relies on the row: when profiles are loaded, activeAfter must be set and must name
            // one of them, as neither the optional nor the search result is checked.
            const auto shown = std::find_if(
                loaded.cbegin(), loaded.cend(), [&](const Profile &listed) { return listed.id == *activeAfter; });
            QCOMPARE(m_model->phase(), Phase::live(*shown));
        }
        QCOMPARE(phaseChanges.count(), 1);
    }

    void failedStoreThenTryAgain()
    {
        store({ profile(kFirst, QStringLiteral("Erstes")) }, {});
        m_repository->unreadable = true;
        // The read error does not come out of start(); the model turns it into the failed phase
        // with a fixed message, not the text of the exception.
        start();
        QCOMPARE(
            m_model->phase(), Phase::failed(QStringLiteral("Die gespeicherten Profile konnten nicht gelesen werden.")));
        QCOMPARE(m_model->failureMessage(), QStringLiteral("Die gespeicherten Profile konnten nicht gelesen werden."));
        QCOMPARE(m_model->profiles(), Profiles());
        // A refresh is no launch: it leaves the failure alone while the store stays unreadable.
        awaitTask(m_model->refresh());
        QCOMPARE(m_model->phaseCase(), Phase::Case::failed);

        m_repository->unreadable = false;
        start();
        QCOMPARE(m_model->phase(), Phase::live(profile(kFirst, QStringLiteral("Erstes"))));
        // Two entries, because the second start repeats the whole launch and not just the failed
        // read.
        QCOMPARE(*m_actions, (QStringList { QStringLiteral("prepare"), QStringLiteral("prepare") }));
    }

    void refreshDuringLaunchDoesNothing()
    {
        const Profile bare = profile(kFirst, QStringLiteral("Ohne"), std::nullopt);
        // The credentials matter: reconciling would use them to fill in the fingerprint, so an
        // unchanged profile in the store proves that refresh did not get that far.
        store({ bare }, { { kFirst, QStringLiteral("alt") } });
        awaitTask(m_model->refresh());
        QCOMPARE(m_model->phase(), Phase::launching());
        QCOMPARE(m_model->profiles(), Profiles());
        // Not even reconciled.
        QCOMPARE(storedProfiles(), Profiles { bare });
    }

    void refresh_data()
    {
        QTest::addColumn<bool>("signInShown");
        QTest::addColumn<Profiles>("changes");
        QTest::addColumn<QList<QUuid>>("deletions");
        QTest::addColumn<Phase>("phase");
        // The stored active id after the refresh; the test sets kUnknown before it.
        QTest::addColumn<std::optional<QUuid>>("active");

        const Profile first = profile(kFirst, QStringLiteral("Erstes"), QStringLiteral("fp-1"));
        const Profile second = profile(kSecond, QStringLiteral("Zweites"), QStringLiteral("fp-2"));
        const Profile renamed = profile(kFirst, QStringLiteral("Umbenannt"), QStringLiteral("fp-1"));
        // Same id, new name: adding it replaces the stored profile. The shown profile follows, and
        // kUnknown remains since the id did not change.
        QTest::newRow("renamed on another device: no id written")
            << false << Profiles { renamed } << QList<QUuid> {} << Phase::live(renamed) << std::optional(kUnknown);
        QTest::newRow("unchanged") << false << Profiles {} << QList<QUuid> {} << Phase::live(first)
                                   << std::optional(kUnknown);
        // Here the model has to move to another profile, which is the one case that writes the
        // active id.
        QTest::newRow("shown profile gone, another left")
            << false << Profiles {} << QList<QUuid> { kFirst } << Phase::live(second) << std::optional(kSecond);
        // The stored id is left alone, unlike after signing out of the last profile, which clears
        // it.
        QTest::newRow("every profile gone") << false << Profiles {} << QList<QUuid> { kFirst, kSecond }
                                            << Phase::needsLogin() << std::optional(kUnknown);
        // The list loses kSecond and takes the new name, but the sign-in is not interrupted by
        // going live.
        QTest::newRow("sign-in shown: only the list follows")
            << true << Profiles { renamed } << QList<QUuid> { kSecond } << Phase::needsLogin()
            << std::optional(kUnknown);
    }

    void refresh()
    {
        QFETCH(bool, signInShown);
        QFETCH(Profiles, changes);
        QFETCH(QList<QUuid>, deletions);
        QFETCH(Phase, phase);
        QFETCH(std::optional<QUuid>, active);

        // No active id is stored yet, so the start shows kFirst, the older one.
        store({ profile(kFirst, QStringLiteral("Erstes"), QStringLiteral("fp-1")),
                  profile(kSecond, QStringLiteral("Zweites"), QStringLiteral("fp-2")) },
            {});
        start();
        if (signInShown)
            m_model->requestLogin();
        for (const Profile &changed : changes)
            awaitTask(m_stores->profiles->addProfile(changed));
        for (const QUuid &id : deletions)
            awaitTask(m_stores->profiles->deleteProfile(id));
        // Overwrites the id the start has written. The model is expected to go by the profile it
        // is showing and not by this value.
        m_active->setActiveProfileID(kUnknown);

        awaitTask(m_model->refresh());
        QCOMPARE(m_model->profiles(), storedProfiles());
        QCOMPARE(m_model->phase(), phase);
        QCOMPARE(m_active->activeProfileID(), active);
    }

    void signOut_data()
    {
        QTest::addColumn<Profiles>("stored");
        QTest::addColumn<QUuid>("signedOut");
        QTest::addColumn<QString>("failingCleanup");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<Profiles>("left");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<std::optional<QUuid>>("active");

        const Profile first = profile(kFirst, QStringLiteral("Erstes"), QStringLiteral("fp-1"));
        const Profile second = profile(kSecond, QStringLiteral("Zweites"), QStringLiteral("fp-2"));
        // The order matters: activity stops first, then the clean-ups run in list order. The row
        // with the failing action expects the same list, since "clean2" is logged before it fails.
        const QStringList all { tag(QStringLiteral("stop"), kFirst), tag(QStringLiteral("clean1"), kFirst),
            tag(QStringLiteral("clean2"), kFirst) };
        QTest::newRow("the shown profile, another left")
            << Profiles { first, second } << kFirst << QString() << all << Profiles { second } << Phase::live(second)
            << std::optional(kSecond);
        // Stored the other way round, so kSecond is the older one and is shown; signing out kFirst
        // must not disturb it.
        QTest::newRow("another profile") << Profiles { second, first } << kFirst << QString() << all
                                         << Profiles { second } << Phase::live(second) << std::optional(kSecond);
        QTest::newRow("the last profile") << Profiles { first } << kFirst << QString() << all << Profiles {}
                                          << Phase::needsLogin() << std::optional<QUuid>();
        // The clean-ups run before anything is deleted. When the second fails, the profile, its
        // credentials, the phase and the active id are all kept, so signing out can be tried
        // again.
        QTest::newRow("second clean-up fails: everything else stays")
            << Profiles { first, second } << kFirst << QStringLiteral("clean2") << all << Profiles { first, second }
            << Phase::live(first) << std::optional(kFirst);
    }

    void signOut()
    {
        QFETCH(Profiles, stored);
        QFETCH(QUuid, signedOut);
        QFETCH(QString, failingCleanup);
        QFETCH(QStringList, actions);
        QFETCH(Profiles, left);
        QFETCH(Phase, phase);
        QFETCH(std::optional<QUuid>, active);

        // Each profile gets credentials, so the later check can tell a removed item from one that
        // never existed.
        Keyring items;
        for (const Profile &listed : stored)
            items.insert(listed.id, QStringLiteral("alt"));
        store(stored, items);
        start();
        // Drops the "prepare" entry of the start, leaving just what signing out does.
        m_actions->clear();
        *m_failingCleanup = failingCleanup;
        QSignalSpy errors(m_model.get(), &AppModel::errorMessageChanged);

        // The row's signedOut must be among its stored profiles, because the search result is used
        // unchecked.
        const Profile profileOut = *std::find_if(
            stored.cbegin(), stored.cend(), [&](const Profile &listed) { return listed.id == signedOut; });
        awaitTask(m_model->signOut(profileOut));
        QCOMPARE(*m_actions, actions);
        QCOMPARE(m_model->profiles(), left);
        QCOMPARE(storedProfiles(), left);
        QCOMPARE(m_model->phase(), phase);
        QCOMPARE(m_active->activeProfileID(), active);
        const bool failed = !failingCleanup.isEmpty();
        // The keyring item survives exactly when signing out failed.
        QCOMPARE(keyring({ signedOut }).contains(signedOut), failed);
        QCOMPARE(m_model->errorMessage(), failed ? QStringLiteral("Abmelden ist fehlgeschlagen.") : QString());
        QCOMPARE(errors.count(), failed ? 1 : 0);
        // The second call has nothing left to clear and must not notify: after a failure the count
        // goes from 1 to 2, and after a success it stays 0.
        m_model->clearError();
        m_model->clearError();
        QCOMPARE(m_model->errorMessage(), QString());
        QCOMPARE(errors.count(), failed ? 2 : 0);
    }

    void activateSelectAndResume()
    {
        const Profile first = profile(kFirst, QStringLiteral("Erstes"), QStringLiteral("fp-1"));
        const Profile second = profile(kSecond, QStringLiteral("Zweites"), QStringLiteral("fp-2"));
        start();
        QCOMPARE(m_model->phase(), Phase::needsLogin());
        // Without profiles there is nothing to go back to.
        m_model->resumeActiveProfile();
        QCOMPARE(m_model->phase(), Phase::needsLogin());

        // Counts from here, so the three activate() calls below give three notifications.
        QSignalSpy listChanges(m_model.get(), &AppModel::profilesChanged);
        m_model->activate(first);
        m_model->activate(second);
        QCOMPARE(m_model->profiles(), (Profiles { first, second }));
        QCOMPARE(m_model->phase(), Phase::live(second));
        QCOMPARE(m_active->activeProfileID(), std::optional(kSecond));
        // The same id again takes its place; the list notifies although nothing moved.
        const Profile renamed = profile(kFirst, QStringLiteral("Neu"), QStringLiteral("fp-1"));
        m_model->activate(renamed);
        QCOMPARE(m_model->profiles(), (Profiles { renamed, second }));
        QCOMPARE(listChanges.count(), 3);

        // An id that is not in the list is ignored, and the profile shown before stays live.
        m_model->selectProfile(kUnknown);
        QCOMPARE(m_model->phase(), Phase::live(renamed));
        m_model->selectProfile(kSecond);
        QCOMPARE(m_model->phase(), Phase::live(second));
        QCOMPARE(m_active->activeProfileID(), std::optional(kSecond));

        // Asking for the sign-in changes the phase but not the stored active id, which is how
        // resumeActiveProfile() finds its way back to the second profile.
        m_model->requestLogin();
        QCOMPARE(m_model->phase(), Phase::needsLogin());
        QCOMPARE(m_active->activeProfileID(), std::optional(kSecond));
        m_model->resumeActiveProfile();
        QCOMPARE(m_model->phase(), Phase::live(second));
    }

    void deepLinkHeldUntilTaken()
    {
        QSignalSpy links(m_model.get(), &AppModel::pendingDeepLinkChanged);
        const Url link = *Url::parse(QStringLiteral("zuvotv://play?item=movie-12"));
        // Opened before the profile is live, it waits for the session.
        m_model->openDeepLink(link);
        // The same link again is no change, so the signal count stays at one.
        m_model->openDeepLink(link);
        QCOMPARE(links.count(), 1);
        store({ profile(kFirst, QStringLiteral("Erstes")) }, {});
        start();
        QCOMPARE(m_model->pendingDeepLink(), std::optional(link));
        QCOMPARE(m_model->pendingDeepLinkText(), QStringLiteral("zuvotv://play?item=movie-12"));
        // As with opening, only the first call notifies: one signal for opening and one for
        // clearing make the two expected below.
        m_model->clearDeepLink();
        m_model->clearDeepLink();
        QCOMPARE(m_model->pendingDeepLink(), std::nullopt);
        QCOMPARE(links.count(), 2);
    }

    void withoutMergingDuplicatesStay()
    {
        // Replaces the model from init() before anything is stored or started.
        makeModel(false);
        const Profile survivor = profile(kSurvivor, QStringLiteral("Bleibt"), QStringLiteral("fp-gleich"));
        const Profile duplicate = profile(kDuplicate, QStringLiteral("Doppelt"), QStringLiteral("fp-gleich"));
        // Equal fingerprints would lead to a merge in the usual model. Here both profiles stay and
        // no local clean-up is logged.
        store({ survivor, duplicate }, {});
        start();
        QCOMPARE(m_model->profiles(), (Profiles { survivor, duplicate }));
        QCOMPARE(*m_actions, QStringList { QStringLiteral("prepare") });
    }
};

// The generated file included after this holds the meta-object code of the test class. It is
// needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(AppModelTest)
#include "AppModelTest.moc"
