/*
 * Checks OrganizationModel without a user interface: how stored preferences order, name and hide
 * channels and groups, and how its asynchronous edits save, fail and overlap. The model runs over
 * the real repository in memory, wrapped in ObservedStore, which counts calls, fails on request
 * and can hold reads back; a fake catalog supplies the channels. init builds all of this anew for
 * each test and each data row. A typical test puts records straight into the store, reloads, since
 * the model sees them only then, runs an edit and compares the model, the store and the revision
 * counter.
 */
#include "UI/Organization/OrganizationModel.h"

#include "Core/Records/PreferenceKey.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

// Needed for these types to be columns of a test table, because addColumn and QFETCH pass values
// through the meta-type system.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(OrganizationModel::PendingEdit)

// One edit of the model, as a row of a table starts it.
using Edit = std::function<QCoro::Task<>(OrganizationModel &)>;
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(std::optional<Preference>)

namespace {

// The model's profile and the direct access in ObservedStore both use this id, so they look at the
// same records.
const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2a34-0000-4000-8000-00000000a001"));

// The real organization store in memory, with failures and held reads a test can ask for.
class ObservedStore : public OrganizationRepository
{
public:
    explicit ObservedStore(std::shared_ptr<OrganizationRepository> real)
        : m_real(std::move(real))
    { }

    // Saves of these preference keys fail.
    QSet<QString> failingKeys;
    // The flags are read anew at each call, so a test can load well first, then set one, and clear
    // it again later.
    bool failPreferenceRead = false;
    bool failFolderRead = false;
    bool failReorder = false;
    bool failFolderSave = false;
    bool failFolderDelete = false;
    // While set, reads wait until the test advances the gate.
    bool holdReads = false;
    // A held read sleeps here for 1, and advance(1) lets go of the reads that wait at that moment.
    ManualClock gate;
    // The counters go up before a failure is thrown, so they count attempts and not successes.
    int preferenceSaves = 0;
    int folderSaves = 0;
    int reorders = 0;
    int preferenceReads = 0;

    QCoro::Task<QHash<QString, Preference>> preferences(QUuid profileID) override
    {
        ++preferenceReads;
        // Looked at once, on entry. Clearing holdReads does not free a read that already waits;
        // only the gate does that.
        if (holdReads)
            co_await gate.sleep(1);
        // Checked after the wait, so a failure asked for while a read is held still hits it.
        if (failPreferenceRead)
            throw FakeError(QStringLiteral("preferences unreadable"));
        co_return co_await m_real->preferences(profileID);
    }

    QCoro::Task<> savePreference(Preference preference, QUuid profileID) override
    {
        ++preferenceSaves;
        // Fails by key rather than for all saves, so a test can let one record out of several
        // fail.
        if (failingKeys.contains(preference.key))
            throw FakeError(QStringLiteral("disk full"));
        co_await m_real->savePreference(std::move(preference), profileID);
    }

    QCoro::Task<> reorderFavorites(QStringList channelIDs, QUuid profileID) override
    {
        ++reorders;
        if (failReorder)
            throw FakeError();
        co_await m_real->reorderFavorites(std::move(channelIDs), profileID);
    }

    // Waits at the same gate as the preferences, so one advance can free both kinds of read.
    QCoro::Task<QList<ChannelFolder>> folders(QUuid profileID) override
    {
        if (holdReads)
            co_await gate.sleep(1);
        if (failFolderRead)
            throw FakeError(QStringLiteral("folders unreadable"));
        co_return co_await m_real->folders(profileID);
    }

    QCoro::Task<> saveFolder(ChannelFolder folder, QUuid profileID) override
    {
        ++folderSaves;
        if (failFolderSave)
            throw FakeError();
        co_await m_real->saveFolder(std::move(folder), profileID);
    }

    QCoro::Task<> deleteFolder(QUuid folderID, QUuid profileID) override
    {
        // Thrown before the real store is reached, so the folder is still there after a failed
        // delete.
        if (failFolderDelete)
            throw FakeError();
        co_await m_real->deleteFolder(folderID, profileID);
    }

    QCoro::Task<> deleteAll(QUuid profileID) override { return m_real->deleteAll(profileID); }

    // This and the next three go past the counters, failures and holds, so a test's own setup and
    // checks neither change the counts nor get stuck at the gate.
    QHash<QString, Preference> stored() { return awaitTask(m_real->preferences(kProfile)); }
    QList<ChannelFolder> storedFolders() { return awaitTask(m_real->folders(kProfile)); }
    void put(Preference preference) { awaitTask(m_real->savePreference(std::move(preference), kProfile)); }
    void put(ChannelFolder folder) { awaitTask(m_real->saveFolder(std::move(folder), kProfile)); }

private:
    std::shared_ptr<OrganizationRepository> m_real;
};

// Holds a key and no choice. The model treats such a preference as saying nothing and does not
// keep it.
Preference preference(const QString &key)
{
    Preference made;
    made.key = key;
    return made;
}

// The order is kept apart from sortIndex: a channel has one place among the favourites and another
// in its list.
Preference favourite(const QString &channelID, qint64 order)
{
    Preference made = preference(PreferenceKey::channel(channelID));
    made.isFavorite = true;
    made.favoriteOrder = order;
    return made;
}

Preference positioned(const QString &key, qint64 sortIndex)
{
    Preference made = preference(key);
    made.sortIndex = sortIndex;
    return made;
}

Preference hidden(const QString &key)
{
    Preference made = preference(key);
    made.isHidden = true;
    return made;
}

// An empty name is still a name that is set, which differs from having none.
Preference named(const QString &key, const QString &name)
{
    Preference made = preference(key);
    made.customName = name;
    return made;
}

QString channelKey(const QString &id)
{
    return PreferenceKey::channel(id);
}

// The area is part of the key, as in "group:live:B", so groups of the same name in two areas do
// not share a preference. Most tests use live.
QString groupKey(const QString &name, GroupArea area = GroupArea::live)
{
    return PreferenceKey::group(area, name);
}

ChannelFolder folder(const QString &uuid, const QString &name, QStringList channels = {})
{
    return ChannelFolder { QUuid::fromString(uuid), name, std::move(channels) };
}

// Written in lower case, while the edit id built from it is expected in upper case.
const QString kFolderA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000000");
const QString kFolderB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000000");

// The second value is the same for all groups, since the tests compare them by name alone.
QList<ChannelGroup> groups(const QStringList &names)
{
    QList<ChannelGroup> made;
    for (const QString &name : names)
        made.append(ChannelGroup { name, 1 });
    return made;
}

QStringList namesOf(const QList<ChannelGroup> &groups)
{
    QStringList names;
    for (const ChannelGroup &group : groups)
        names.append(group.name);
    return names;
}

// Comparing ids keeps a failure readable and leaves the other fields of a channel out of it.
QStringList idsOf(const QList<Channel> &channels)
{
    QStringList ids;
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

// The channels of these tests share one group and differ by id, so equal ids give equal channels
// across calls.
Channel channel(const QString &id)
{
    return RecordBuilders::channel(id, QStringLiteral("News"));
}

QList<Channel> channels(const QStringList &ids)
{
    QList<Channel> made;
    for (const QString &id : ids)
        made.append(channel(id));
    return made;
}

} // namespace

// The members live for one test run: Qt Test calls init before and cleanup after each slot, and
// again for each row of a table.
class OrganizationModelTest : public QObject
{
    Q_OBJECT

    std::optional<PersistedProfileRepository> m_profiles;
    // Kept as the concrete type rather than the interface, so tests can reach the counters and
    // failure switches while the model uses the same object.
    std::shared_ptr<ObservedStore> m_store;
    std::shared_ptr<FakeCatalogRepository> m_catalog;
    std::unique_ptr<OrganizationModel> m_model;

    // Valid between init and cleanup only, as the pointers are empty outside of that.
    OrganizationModel &model() { return *m_model; }
    ObservedStore &store() { return *m_store; }

    // The catalog knows the channels a to f, in that order.
    void fillCatalog(const QStringList &ids = QString("abcdef").split(QString(), Qt::SkipEmptyParts))
    {
        // Imported under the id of the model's profile; a channel left out here is one the model
        // cannot resolve, like "gone" in several tests.
        awaitTask(m_catalog->importChannels(kProfile, FakeStreams::of(channels(ids))));
    }

    void reload() { awaitTask(model().reload()); }

    // Gives no value both when there is no record and when the record has no position, so a
    // comparison with nullopt does not prove that the record is gone.
    std::optional<qint64> storedSortIndex(const QString &key)
    {
        const QHash<QString, Preference> stored = store().stored();
        return stored.contains(key) ? stored.value(key).sortIndex : std::nullopt;
    }

private Q_SLOTS:
    void init()
    {
        // Opened in memory, so each test starts with an empty store. It comes first because the
        // organization repository is made from it.
        m_profiles = PersistedProfileRepository::open(true, std::nullopt);
        m_store = std::make_shared<ObservedStore>(std::make_shared<PersistedOrganizationRepository>(*m_profiles));
        m_catalog = std::make_shared<FakeCatalogRepository>();
        Profile profile;
        profile.id = kProfile;
        profile.name = QStringLiteral("Zuhause");
        m_model = std::make_unique<OrganizationModel>(profile, m_store, m_catalog);
        // Can follow the model, which reads neither the store nor the catalog before a reload.
        fillCatalog();
    }

    void cleanup()
    {
        // Undone in the reverse order of init: the model before the repositories it uses, and the
        // profile repository last because the store was made from it.
        m_model.reset();
        m_catalog.reset();
        m_store.reset();
        m_profiles.reset();
    }

    void withoutPreferencesEverythingIsAsTheSourceGivesIt()
    {
        // The store already hides "a", so the checks below would fail if the model read it on its
        // own.
        store().put(hidden(channelKey(QStringLiteral("a"))));
        // Nothing is read before the first reload.
        QCOMPARE(model().preferences().size(), 0);
        const Channel a = channel(QStringLiteral("a"));
        QVERIFY(!model().isHidden(a));
        QVERIFY(!model().isFavorite(a));
        QCOMPARE(model().displayName(a), a.name);
        // A channel without a record gets a preference that holds just its key, so callers need
        // not handle a missing one.
        QCOMPARE(model().channelPreference(a), preference(channelKey(QStringLiteral("a"))));
        QCOMPARE(model().groupName(QStringLiteral("Sport"), GroupArea::movie), QStringLiteral("Sport"));
        QCOMPARE(
            namesOf(model().visibleGroups(groups({ "x", "y", "z" }), GroupArea::live)), QStringList({ "x", "y", "z" }));
        QVERIFY(!model().hasCustomGroupOrder(GroupArea::live, {}));
        QCOMPARE(model().revision(), 0);
    }

    void groupsComeInTheUsersOrder_data()
    {
        // One value for each of the groups g0, g1 and so on; nullopt stands for a group the user
        // has not placed.
        QTest::addColumn<QList<std::optional<qint64>>>("sortIndexes");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("ordered");
        QTest::addColumn<QStringList>("visible");
        using Indexes = QList<std::optional<qint64>>;
        // g2 has 0 and g0 has 2, so they lead in that order; g1 and g3 have no position and follow
        // as the source lists them.
        QTest::newRow("own positions first, the rest in source order")
            << Indexes { 2, std::nullopt, 0, std::nullopt } << QStringList() << QStringList({ "g2", "g0", "g1", "g3" })
            << QStringList({ "g2", "g0", "g1", "g3" });
        // g1 and g3 share 0, g0 and g2 share 1. The sort has to be stable, or the order within a
        // pair could flip.
        QTest::newRow("equal positions keep the source order")
            << Indexes { 1, 0, 1, 0 } << QStringList() << QStringList({ "g1", "g3", "g0", "g2" })
            << QStringList({ "g1", "g3", "g0", "g2" });
        // g3 at 1 comes before g1 at 5, then g0 and g2 without positions. Taking out the hidden g3
        // and g0 leaves g1, g2.
        QTest::newRow("hidden groups stay in the ordered list only")
            << Indexes { std::nullopt, 5, std::nullopt, 1 } << QStringList({ "g3", "g0" })
            << QStringList({ "g3", "g1", "g0", "g2" }) << QStringList({ "g1", "g2" });
    }

    void groupsComeInTheUsersOrder()
    {
        QFETCH(QList<std::optional<qint64>>, sortIndexes);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, ordered);
        QFETCH(QStringList, visible);
        QStringList names;
        // Each group is stored in live with the values of the row and in series with 100, 99, 98
        // and so on. The series positions run backwards, so mixing up the areas would change the
        // result.
        for (qsizetype i = 0; i < sortIndexes.size(); ++i) {
            const QString name = QStringLiteral("g%1").arg(i);
            names.append(name);
            Preference stored = preference(groupKey(name));
            stored.sortIndex = sortIndexes[i];
            stored.isHidden = hidden.contains(name);
            store().put(stored);
            // The same name in another area is another group.
            store().put(positioned(groupKey(name, GroupArea::series), 100 - i));
        }
        reload();
        QCOMPARE(namesOf(model().orderedGroups(groups(names), GroupArea::live)), ordered);
        QCOMPARE(namesOf(model().visibleGroups(groups(names), GroupArea::live)), visible);
        // Channels follow the same rule with their own positions.
        for (qsizetype i = 0; i < sortIndexes.size(); ++i) {
            // The names now serve as channel ids. A channel without a position gets no record at
            // all and must still sort after the placed ones.
            if (sortIndexes[i])
                store().put(positioned(channelKey(names[i]), *sortIndexes[i]));
        }
        reload();
        QCOMPARE(idsOf(model().orderedChannels(channels(names))), ordered);
        // No group was given a position in movie, so the order there is the source's own.
        QCOMPARE(model().hasCustomGroupOrder(GroupArea::movie, groups(names)), false);
        // g9 is unknown and g1 has position 99 in series: one placed group among those asked about
        // is enough.
        QCOMPARE(model().hasCustomGroupOrder(GroupArea::series, groups({ "g9", "g1" })), true);
    }

    void namesAndFlagsComeFromThePreferences()
    {
        // An empty own name says something only next to another choice.
        Preference emptyName = named(channelKey(QStringLiteral("a")), QString());
        emptyName.isFavorite = true;
        store().put(emptyName);
        store().put(named(channelKey(QStringLiteral("b")), QStringLiteral("Erstes")));
        store().put(hidden(channelKey(QStringLiteral("c"))));
        store().put(named(groupKey(QStringLiteral("Kinder"), GroupArea::movie), QStringLiteral("Kids")));
        reload();
        // An own name that is set but empty is shown as it is. Only a missing one falls back to
        // the name from the source.
        QCOMPARE(model().displayName(channel(QStringLiteral("a"))), QString());
        QCOMPARE(model().displayName(channel(QStringLiteral("b"))), QStringLiteral("Erstes"));
        QCOMPARE(model().groupName(QStringLiteral("Kinder"), GroupArea::movie), QStringLiteral("Kids"));
        // The movie group "Kinder" was renamed, and the live group of that name keeps its own.
        QCOMPARE(model().groupName(QStringLiteral("Kinder"), GroupArea::live), QStringLiteral("Kinder"));
        QVERIFY(model().isHidden(channel(QStringLiteral("c"))));
        // c is hidden and drops out; b and a stay in the order they were passed in, not the order
        // of the catalog.
        QCOMPARE(idsOf(model().visibleChannels(channels({ "c", "b", "a" }))), QStringList({ "b", "a" }));
    }

    void hiddenKeysAreInCodePointOrder()
    {
        // Stored in an order that differs from the expected one, so the result has to come from
        // sorting.
        for (const QString &key :
            { groupKey(QStringLiteral("b"), GroupArea::series), groupKey(QStringLiteral("a"), GroupArea::movie),
                groupKey(QStringLiteral("b")), groupKey(QStringLiteral("B")), channelKey(QStringLiteral("z")) })
            store().put(hidden(key));
        // Has a preference but is not hidden, so it must not appear in the list.
        store().put(named(groupKey(QStringLiteral("A")), QStringLiteral("shown")));
        reload();
        // Capital "B" comes before small "b" by code point. A comparison that ignores case would
        // leave the order of the two open.
        QCOMPARE(model().hiddenKeys(QStringLiteral("group:")),
            QStringList({ "group:live:B", "group:live:b", "group:movie:a", "group:series:b" }));
        QCOMPARE(model().hiddenKeys(QStringLiteral("channel:")), QStringList({ "channel:z" }));
    }

    void reloadResolvesTheListsFromTheCatalog()
    {
        // c is stored before b with the same order, yet b is expected first, so the result does
        // not follow the order of storing.
        store().put(favourite(QStringLiteral("c"), 1));
        store().put(favourite(QStringLiteral("b"), 1));
        // Stored as the first favourite but not in the catalog, so it is left out of the resolved
        // list.
        store().put(favourite(QStringLiteral("gone"), 0));
        store().put(favourite(QStringLiteral("a"), 2));
        // A group is never a favourite channel or a hidden one, whatever its flags.
        Preference group = favourite(QStringLiteral("x"), 0);
        group.key = groupKey(QStringLiteral("x"));
        group.isHidden = true;
        store().put(group);
        store().put(hidden(channelKey(QStringLiteral("e"))));
        store().put(hidden(channelKey(QStringLiteral("d"))));
        // The folder names one channel twice and one the catalog does not know. Resolving drops
        // "gone" and keeps both mentions of f, which gives f, a, f.
        store().put(folder(kFolderA, QStringLiteral("Abends"), { "f", "gone", "a", "f" }));
        store().put(folder(kFolderB, QStringLiteral("Leer")));

        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        QSignalSpy favourites(m_model.get(), &OrganizationModel::favoritesChanged);
        reload();
        QCOMPARE(idsOf(model().favorites()), QStringList({ "b", "c", "a" }));
        QCOMPARE(idsOf(model().hiddenChannels()), QStringList({ "d", "e" }));
        QCOMPARE(model().folders().size(), 2);
        QCOMPARE(idsOf(model().folderChannels().value(QUuid::fromString(kFolderA))), QStringList({ "f", "a", "f" }));
        // An empty folder still has an entry, so a view can tell it from a folder that does not
        // exist.
        QVERIFY(model().folderChannels().contains(QUuid::fromString(kFolderB)));
        QCOMPARE(model().revision(), 1);
        // Preferences, folders and lists are all new, but the views are told once for the whole
        // reload.
        QCOMPARE(revision.count(), 1);
        QCOMPARE(favourites.count(), 1);

        // Nothing new: no list tells its views, but the counter still rises.
        QSignalSpy preferences(m_model.get(), &OrganizationModel::preferencesChanged);
        QSignalSpy folders(m_model.get(), &OrganizationModel::foldersChanged);
        reload();
        QCOMPARE(model().revision(), 2);
        QCOMPARE(favourites.count(), 1);
        QCOMPARE(preferences.count(), 0);
        QCOMPARE(folders.count(), 0);
    }

    void aFailingLookupIsLoggedAndSkipped()
    {
        store().put(favourite(QStringLiteral("a"), 0));
        reload();
        // Set after a good reload, so the model holds a favourite that the catalog then fails to
        // resolve.
        m_catalog->failWith(FakeError::make());
        // Resolves the lists again from the preferences already loaded.
        awaitTask(model().rebuild());
        // The favourite is missing from the list while its preference is untouched. The user gets
        // no message for this.
        QCOMPARE(model().favorites().size(), 0);
        QCOMPARE(model().errorMessage(), QString());
        // One for the reload and one for the rebuild, which counts although its lookup failed.
        QCOMPARE(model().revision(), 2);
    }

    void aFailingReadKeepsTheLoadedModel_data()
    {
        QTest::addColumn<bool>("preferencesFail");
        QTest::newRow("preferences") << true;
        QTest::newRow("folders") << false;
    }

    void aFailingReadKeepsTheLoadedModel()
    {
        QFETCH(bool, preferencesFail);
        store().put(favourite(QStringLiteral("a"), 0));
        store().put(folder(kFolderA, QStringLiteral("Abends"), { "b" }));
        reload();
        // Written after the load, so taking over half of a failed reload would show up as a second
        // preference.
        store().put(favourite(QStringLiteral("b"), 1));
        // One of the two reads fails and the other succeeds. Neither may be applied alone, or
        // preferences and folders would be of different ages.
        store().failPreferenceRead = preferencesFail;
        store().failFolderRead = !preferencesFail;
        QSignalSpy error(m_model.get(), &OrganizationModel::errorMessageChanged);
        reload();
        QCOMPARE(model().errorMessage(), OrganizationModel::loadFailedMessage());
        QCOMPARE(error.count(), 1);
        QCOMPARE(model().preferences().size(), 1);
        QCOMPARE(idsOf(model().favorites()), QStringList({ "a" }));
        // Still the revision of the first reload: a failed one gives the views nothing new to
        // show.
        QCOMPARE(model().revision(), 1);

        // A later success does not clear the message; only the alert does.
        store().failPreferenceRead = store().failFolderRead = false;
        reload();
        QCOMPARE(idsOf(model().favorites()), QStringList({ "a", "b" }));
        QCOMPARE(model().errorMessage(), OrganizationModel::loadFailedMessage());
        model().clearError();
        // Clearing twice signals once, so the count of 2 below is one for the message and one for
        // its removal.
        model().clearError();
        QCOMPARE(error.count(), 2);
    }

    void anOvertakenReloadDropsWhatItRead()
    {
        store().holdReads = true;
        // Starts the reload and returns while it waits at the gate, so a second one can start in
        // the meantime.
        StartedTask<void> first(model().reload());
        store().put(favourite(QStringLiteral("a"), 0));
        StartedTask<void> second(model().reload());
        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        // Cleared before the gate opens, so reads that begin after this do not wait for an advance
        // that never comes.
        store().holdReads = false;
        store().gate.advance(1);
        first.result();
        second.result();
        QCOMPARE(idsOf(model().favorites()), QStringList({ "a" }));
        // Two reloads ran but only one result was applied; the other noticed that it had been
        // overtaken.
        QCOMPARE(revision.count(), 1);
    }

    void aReloadReadingAcrossAnEditReadsAgain()
    {
        store().put(folder(kFolderA, QStringLiteral("Abends"), { "a" }));
        reload();
        store().holdReads = true;
        // One read has happened by now, from the reload above, so 3 are expected at the end.
        const int readsBefore = store().preferenceReads;
        StartedTask<void> reloading(model().reload());
        // Runs to its end while the reload still waits, so what that reload set out to read is out
        // of date.
        awaitTask(model().addToFolder(channel(QStringLiteral("b")), model().folders().first()));
        // The repeated read must not be held, since the gate is advanced only once.
        store().holdReads = false;
        store().gate.advance(1);
        reloading.result();
        // One read for the held reload and one more because an edit came in between.
        QCOMPARE(store().preferenceReads, readsBefore + 2);
        QCOMPARE(model().folders().first().channelIDs, QStringList({ "a", "b" }));
        QCOMPARE(idsOf(model().folderChannels().value(QUuid::fromString(kFolderA))), QStringList({ "a", "b" }));
    }

    void savingAPreference()
    {
        reload();
        QSignalSpy preferences(m_model.get(), &OrganizationModel::preferencesChanged);
        awaitTask(model().savePreference(named(channelKey(QStringLiteral("a")), QStringLiteral("Eins")), false));
        QCOMPARE(model().preferences().value(channelKey(QStringLiteral("a"))).customName, QStringLiteral("Eins"));
        // The save was made with false, and the revision stays at the 1 of the reload. With true,
        // as below, it rises.
        QCOMPARE(model().revision(), 1);

        // A preference that says nothing leaves the map and the store; saving it again changes
        // nothing but still tells the views.
        Preference empty = preference(channelKey(QStringLiteral("a")));
        // An order without the favourite flag says nothing, so the preference still counts as
        // empty and is dropped.
        empty.favoriteOrder = 4;
        awaitTask(model().savePreference(empty, true));
        QVERIFY(!model().preferences().contains(channelKey(QStringLiteral("a"))));
        QVERIFY(store().stored().isEmpty());
        QCOMPARE(model().revision(), 2);
        awaitTask(model().savePreference(empty, true));
        QVERIFY(model().preferences().isEmpty());
        // Three saves and three signals, the last one included although it changed nothing.
        QCOMPARE(preferences.count(), 3);

        // Fails this one key, so the save below reaches the store and is refused there.
        store().failingKeys.insert(channelKey(QStringLiteral("b")));
        awaitTask(model().savePreference(hidden(channelKey(QStringLiteral("b"))), true));
        QCOMPARE(model().errorMessage(), OrganizationModel::saveFailedMessage());
        // The model takes a preference over only after the store has it, so a failed save leaves
        // no trace in the map.
        QVERIFY(model().preferences().isEmpty());
        // One for the reload and two for the saves made with true; the failed save adds none.
        QCOMPARE(model().revision(), 3);
    }

    void pendingEditIdentity_data()
    {
        QTest::addColumn<OrganizationModel::PendingEdit>("edit");
        QTest::addColumn<QString>("id");
        QTest::newRow("channel") << OrganizationModel::PendingEdit::renameChannel(channel(QStringLiteral("a")))
                                 << QStringLiteral("channel-a");
        QTest::newRow("group") << OrganizationModel::PendingEdit::renameGroup(
            GroupArea::movie, QStringLiteral("Kinder"))
                               << QStringLiteral("group-movie-Kinder");
        // Without a channel the id ends in a bare dash, which keeps it apart from a new folder for
        // a channel.
        QTest::newRow("new folder") << OrganizationModel::PendingEdit::newFolder() << QStringLiteral("folder-new-");
        QTest::newRow("new folder with channel") << OrganizationModel::PendingEdit::newFolder(
            channel(QStringLiteral("b"))) << QStringLiteral("folder-new-b");
        // The id of the folder is written in upper case and without braces, though kFolderA is in
        // lower case.
        QTest::newRow("folder") << OrganizationModel::PendingEdit::renameFolder(folder(kFolderA, QStringLiteral("x")))
                                << QStringLiteral("folder-AAAAAAAA-0000-4000-8000-000000000000");
    }

    void pendingEditIdentity()
    {
        QFETCH(OrganizationModel::PendingEdit, edit);
        QFETCH(QString, id);
        QCOMPARE(edit.id(), id);
        QSignalSpy changed(m_model.get(), &OrganizationModel::pendingEditChanged);
        model().setPendingEdit(edit);
        // The same edit again is no change and sends no second signal.
        model().setPendingEdit(edit);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model().pendingEditID(), id);
        model().setPendingEdit(std::nullopt);
        QCOMPARE(changed.count(), 2);
    }

    void pendingEditsCompareTheirWholePayload()
    {
        Channel a = channel(QStringLiteral("a"));
        QSignalSpy changed(m_model.get(), &OrganizationModel::pendingEditChanged);
        model().setPendingEdit(OrganizationModel::PendingEdit::renameChannel(a));
        model().setPendingEdit(OrganizationModel::PendingEdit::renameChannel(a));
        QCOMPARE(changed.count(), 1);
        // The edit's id stays "channel-a", but the payload differs, so it counts as a new edit.
        a.number = 7;
        model().setPendingEdit(OrganizationModel::PendingEdit::renameChannel(a));
        QCOMPARE(changed.count(), 2);
        // The same channel under another kind of edit is a change as well.
        model().setPendingEdit(OrganizationModel::PendingEdit::newFolder(a));
        QCOMPARE(changed.count(), 3);
        QVERIFY(OrganizationModel::PendingEdit::newFolder() == OrganizationModel::PendingEdit::newFolder());
    }

    // Edits

    void listRowMove_data()
    {
        // The destination counts in the list before anything is taken out: the rows go in front of
        // the one that stood there, and 6 means the end.
        QTest::addColumn<QList<int>>("sources");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("moved");
        // b leaves index 1 and goes in front of f, which stood at 5, giving a c d e b f.
        QTest::newRow("forward") << QList<int> { 1 } << 5 << QStringLiteral("acdebf");
        QTest::newRow("backward") << QList<int> { 4 } << 1 << QStringLiteral("aebcdf");
        // a and c arrive in the order of the list although c was named first in the sources.
        QTest::newRow("to the end") << QList<int> { 2, 0 } << 6 << QStringLiteral("bdefac");
        QTest::newRow("to the start") << QList<int> { 3, 1 } << 0 << QStringLiteral("bdacef");
        // c at 2 goes in front of d at 3, which is where it already stands.
        QTest::newRow("onto its own place") << QList<int> { 2 } << 3 << QStringLiteral("abcdef");
    }

    void listRowMove()
    {
        QFETCH(QList<int>, sources);
        QFETCH(int, destination);
        QFETCH(QString, moved);
        const QStringList list = QString("abcdef").split(QString(), Qt::SkipEmptyParts);
        QCOMPARE(OrganizationModel::moveRows(list, sources, destination).join(QString()), moved);
    }

    void dropRule_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dropped");
        // Dragged forward, b takes the place of e and e moves up, so b ends behind it. As a row
        // move that is index 1 to destination 5.
        QTest::newRow("forward") << "b"
                                 << "e" << QStringLiteral("acdebf");
        // Dragged backward, e takes the place of b and pushes it down, so e ends in front. Here
        // the destination is the target's own index, 1.
        QTest::newRow("backward") << "e"
                                  << "b" << QStringLiteral("aebcdf");
        QTest::newRow("onto itself") << "b"
                                     << "b" << QString();
        // An empty expected order stands for no move at all, here and in the rows around it.
        QTest::newRow("onto an unknown id") << "b"
                                            << "x" << QString();
        QTest::newRow("an unknown id") << "x"
                                       << "b" << QString();
    }

    void dropRule()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, dropped);
        const QStringList list = QString("abcdef").split(QString(), Qt::SkipEmptyParts);
        const std::optional<OrganizationModel::Drop> drop = OrganizationModel::dropMove(list, dragged, target);
        QCOMPARE(drop.has_value(), !dropped.isEmpty());
        // The move is played through moveRows, so the test pins the resulting order and the two
        // functions have to agree on what a destination means.
        if (drop)
            QCOMPARE(OrganizationModel::moveRows(list, { drop->source }, drop->destination).join(QString()), dropped);
    }

    void togglingAFavourite()
    {
        // The number of records stored so far serves as the order, which gives a 0, b 1 and gone
        // 2.
        for (const QString id : { "a", "b", "gone" })
            store().put(favourite(id, store().stored().size()));
        // Hidden and a favourite at once: it stays in the list of favourites, and it has something
        // left to say when the favourite is taken away.
        Preference hiddenFavourite = favourite(QStringLiteral("c"), 3);
        hiddenFavourite.isHidden = true;
        store().put(hiddenFavourite);
        reload();
        // Four favourites are stored but "gone" is not in the catalog, so three are shown.
        QCOMPARE(model().favorites().size(), 3);

        awaitTask(model().toggleFavorite(channel(QStringLiteral("d"))));
        // d is stored with order 3, equal to the number of favourites shown. c has 3 as well, and
        // d still comes after it.
        QCOMPARE(store().stored().value(channelKey(QStringLiteral("d"))), favourite(QStringLiteral("d"), 3));
        QCOMPARE(idsOf(model().favorites()), QStringList({ "a", "b", "c", "d" }));
        QCOMPARE(model().revision(), 2);

        // A preference left with nothing set goes; one with more to say stays.
        awaitTask(model().toggleFavorite(channel(QStringLiteral("b"))));
        awaitTask(model().toggleFavorite(channel(QStringLiteral("c"))));
        QVERIFY(!store().stored().contains(channelKey(QStringLiteral("b"))));
        QVERIFY(!model().preferences().contains(channelKey(QStringLiteral("b"))));
        // What remains is exactly a hidden channel: the favourite's order has gone together with
        // the flag.
        QCOMPARE(model().preferences().value(channelKey(QStringLiteral("c"))), hidden(channelKey(QStringLiteral("c"))));
        QCOMPARE(idsOf(model().favorites()), QStringList({ "a", "d" }));
    }

    void reorderingFavourites_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("favourites");
        // Whether the edit reaches the store. A move that changes nothing must neither write nor
        // tell the views.
        QTest::addColumn<bool>("stored");
        const Channel a = channel(QStringLiteral("a"));
        const Channel c = channel(QStringLiteral("c"));
        QTest::newRow("down") << Edit([=](OrganizationModel &m) { return m.moveFavorite(a, 1); })
                              << QStringLiteral("bac") << true;
        // There is no place before the first, so the move is dropped and does not wrap around to
        // the end.
        QTest::newRow("up on the first") << Edit([=](OrganizationModel &m) { return m.moveFavorite(a, -1); })
                                         << QStringLiteral("abc") << false;
        QTest::newRow("down on the last")
            << Edit([=](OrganizationModel &m) { return m.moveFavorite(c, 1); }) << QStringLiteral("abc") << false;
        QTest::newRow("not a favourite") << Edit([=](OrganizationModel &m) {
            return m.moveFavorite(channel(QStringLiteral("d")), -1);
        }) << QStringLiteral("abc") << false;
        // c is at index 2 and a at 0, so this is a backward drop and c takes the first place.
        QTest::newRow("drop the last on the first")
            << Edit([](OrganizationModel &m) { return m.dropFavorite(QStringLiteral("c"), QStringLiteral("a")); })
            << QStringLiteral("cab") << true;
        QTest::newRow("drop onto itself")
            << Edit([](OrganizationModel &m) { return m.dropFavorite(QStringLiteral("b"), QStringLiteral("b")); })
            << QStringLiteral("abc") << false;
        QTest::newRow("drop of a channel not in the row")
            << Edit([](OrganizationModel &m) { return m.dropFavorite(QStringLiteral("d"), QStringLiteral("a")); })
            << QStringLiteral("abc") << false;
        // Destination 3 is the end of the three favourites shown, so a goes behind c.
        QTest::newRow("row move") << Edit([](OrganizationModel &m) { return m.moveFavorites({ 0 }, 3); })
                                  << QStringLiteral("bca") << true;
    }

    void reorderingFavourites()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, favourites);
        QFETCH(bool, stored);
        // The row shown is a, b, c with the stored orders 0, 2 and 3. A reorder that knew just the
        // shown ones could push "gone" from its order of 1.
        store().put(favourite(QStringLiteral("a"), 0));
        store().put(favourite(QStringLiteral("gone"), 1));
        store().put(favourite(QStringLiteral("b"), 2));
        store().put(favourite(QStringLiteral("c"), 3));
        reload();
        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        awaitTask(edit(model()));
        QCOMPARE(idsOf(model().favorites()).join(QString()), favourites);
        QCOMPARE(store().reorders, stored ? 1 : 0);
        QCOMPARE(revision.count(), stored ? 1 : 0);
        // The one the catalog does not know keeps its place among the stored ones.
        QCOMPARE(store().stored().value(channelKey(QStringLiteral("gone"))).favoriteOrder, 1);
    }

    void aFailedFavouriteReorderShowsTheStoredOrder()
    {
        store().put(favourite(QStringLiteral("a"), 0));
        store().put(favourite(QStringLiteral("b"), 1));
        reload();
        // Set after the reload, so the failure hits the drop and not the loading.
        store().failReorder = true;
        awaitTask(model().dropFavorite(QStringLiteral("b"), QStringLiteral("a")));
        QCOMPARE(model().errorMessage(), OrganizationModel::reorderFailedMessage());
        QCOMPARE(idsOf(model().favorites()), QStringList({ "a", "b" }));
        // Raised by the failed reorder too, so views that already moved the row go back to the
        // stored order.
        QCOMPARE(model().revision(), 2);
    }

    void orderingChannels_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("ordered");
        // How many preferences are written, as against the revisions, which count how often the
        // views are told.
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("revisions");
        const QList<Channel> row = channels(QString("abcdef").split(QString(), Qt::SkipEmptyParts));
        // No channel has a position yet, so moving one writes all six, after which the order no
        // longer depends on the source. The views are told once and not per save.
        QTest::newRow("drop in a row without positions")
            << Edit([=](OrganizationModel &m) { return m.dropChannel(QStringLiteral("b"), QStringLiteral("e"), row); })
            << QStringLiteral("acdebf") << 6 << 1;
        QTest::newRow("row move") << Edit([=](OrganizationModel &m) { return m.moveChannels(row, { 4 }, 1); })
                                  << QStringLiteral("aebcdf") << 6 << 1;
        // A drop that moves nothing must not write positions either, or the row would count as
        // ordered by the user.
        QTest::newRow("drop onto itself")
            << Edit([=](OrganizationModel &m) { return m.dropChannel(QStringLiteral("b"), QStringLiteral("b"), row); })
            << QStringLiteral("abcdef") << 0 << 0;
        QTest::newRow("drop of a channel not in the row")
            << Edit([=](OrganizationModel &m) { return m.dropChannel(QStringLiteral("x"), QStringLiteral("b"), row); })
            << QStringLiteral("abcdef") << 0 << 0;
    }

    void orderingChannels()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, ordered);
        QFETCH(int, saves);
        QFETCH(int, revisions);
        // Nothing is stored before this, so the row starts in the order of the source.
        reload();
        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        awaitTask(edit(model()));
        const QList<Channel> row = channels(QString("abcdef").split(QString(), Qt::SkipEmptyParts));
        QCOMPARE(idsOf(model().orderedChannels(row)).join(QString()), ordered);
        QCOMPARE(store().preferenceSaves, saves);
        QCOMPARE(revision.count(), revisions);
        // Positions run from 0 without gaps in the order shown: for acdebf, a has 0 and b has 4.
        if (saves > 0) {
            for (qsizetype i = 0; i < ordered.size(); ++i)
                QCOMPARE(storedSortIndex(channelKey(ordered.at(i))), std::optional<qint64>(i));
            // The same order again writes nothing and still tells the views.
            awaitTask(model().saveChannelOrder(ordered.split(QString(), Qt::SkipEmptyParts)));
            // The positions are compared with the stored ones, and those that match are not
            // written again.
            QCOMPARE(store().preferenceSaves, saves);
            QCOMPARE(revision.count(), revisions + 1);
        }
    }

    void orderingGroups_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("ordered");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("revisions");
        const QList<ChannelGroup> row = groups({ "1", "2", "3" });
        // One step down swaps 1 and 2, and all three groups get a position since none had one.
        QTest::newRow("down") << Edit(
            [=](OrganizationModel &m) { return m.moveGroup(QStringLiteral("1"), GroupArea::live, row, 1); })
                              << QStringLiteral("213") << 3 << 1;
        QTest::newRow("up on the first") << Edit([=](OrganizationModel &m) {
            return m.moveGroup(QStringLiteral("1"), GroupArea::live, row, -1);
        }) << QStringLiteral("123") << 0 << 0;
        QTest::newRow("down on the last")
            << Edit([=](OrganizationModel &m) { return m.moveGroup(QStringLiteral("3"), GroupArea::live, row, 1); })
            << QStringLiteral("123") << 0 << 0;
        QTest::newRow("row move") << Edit(
            [=](OrganizationModel &m) { return m.moveGroups(GroupArea::live, row, { 2 }, 0); })
                                  << QStringLiteral("312") << 3 << 1;
        // There is nothing to take back and so nothing to save, yet the views are told once.
        QTest::newRow("reset without own positions")
            << Edit([=](OrganizationModel &m) { return m.resetGroupOrder(GroupArea::live, row); })
            << QStringLiteral("123") << 0 << 1;
    }

    void orderingGroups()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, ordered);
        QFETCH(int, saves);
        QFETCH(int, revisions);
        // The same names in another area have their own positions.
        store().put(positioned(groupKey(QStringLiteral("3"), GroupArea::movie), 0));
        reload();
        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        awaitTask(edit(model()));
        QCOMPARE(namesOf(model().orderedGroups(groups({ "1", "2", "3" }), GroupArea::live)).join(QString()), ordered);
        QCOMPARE(store().preferenceSaves, saves);
        QCOMPARE(revision.count(), revisions);
        // The movie group keeps its position through each live edit. At 0 it would also have
        // pulled the live group 3 to the front if the areas were mixed.
        QCOMPARE(storedSortIndex(groupKey(QStringLiteral("3"), GroupArea::movie)), std::optional<qint64>(0));
    }

    void resettingTheGroupOrderTouchesOnlyTheListedGroups()
    {
        // The stored order is 2, 1, 3. Group 2 also has a name, and group 3 is left out of the
        // reset.
        store().put(positioned(groupKey(QStringLiteral("1")), 1));
        Preference named2 = named(groupKey(QStringLiteral("2")), QStringLiteral("Zwei"));
        named2.sortIndex = 0;
        store().put(named2);
        store().put(positioned(groupKey(QStringLiteral("3")), 2));
        reload();
        awaitTask(model().resetGroupOrder(GroupArea::live, groups({ "1", "2" })));
        // The position was all this group had to say, so its record goes altogether.
        QVERIFY(!store().stored().contains(groupKey(QStringLiteral("1"))));
        // The name is another choice and keeps the record alive; only the position is taken out.
        QCOMPARE(store().stored().value(groupKey(QStringLiteral("2"))),
            named(groupKey(QStringLiteral("2")), QStringLiteral("Zwei")));
        QCOMPARE(storedSortIndex(groupKey(QStringLiteral("3"))), std::optional<qint64>(2));
        QVERIFY(!model().hasCustomGroupOrder(GroupArea::live, groups({ "1", "2" })));
    }

    void aFailedPositionDoesNotStopTheOthers()
    {
        reload();
        // The group in the middle fails, so the test shows that saving goes on after a failure.
        store().failingKeys.insert(groupKey(QStringLiteral("2")));
        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        awaitTask(model().saveGroupOrder({ "3", "2", "1" }, GroupArea::live));
        QCOMPARE(model().errorMessage(), OrganizationModel::saveFailedMessage());
        // The places come from the order asked for: 3 gets 0 and 1 gets 2. Position 1 stays free
        // because its group could not be saved.
        QCOMPARE(storedSortIndex(groupKey(QStringLiteral("3"))), std::optional<qint64>(0));
        QCOMPARE(storedSortIndex(groupKey(QStringLiteral("2"))), std::nullopt);
        QCOMPARE(storedSortIndex(groupKey(QStringLiteral("1"))), std::optional<qint64>(2));
        // The model does not hold the position either, so it agrees with the store.
        QVERIFY(!model().preferences().contains(groupKey(QStringLiteral("2"))));
        QCOMPARE(revision.count(), 1);
    }

    void hidingAndNaming_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<Preference>>("expected");
        QTest::addColumn<int>("saves");
        const Channel a = channel(QStringLiteral("a"));
        const QString aKey = channelKey(QStringLiteral("a"));
        // Channel a starts named "Alt" and positioned; the movie group Kinder starts hidden.
        Preference aNamed = named(aKey, QStringLiteral("Alt"));
        aNamed.sortIndex = 4;
        // Changes a copy and returns it, so aNamed stays the same starting point for each row.
        const auto with = [](Preference preference, auto change) {
            change(preference);
            return std::optional<Preference>(preference);
        };
        QTest::newRow("hide a channel") << Edit([=](OrganizationModel &m) { return m.setChannelHidden(true, a); })
                                        << aKey << with(aNamed, [](Preference &p) { p.isHidden = true; }) << 1;
        // Nothing changes, but the preference is still saved once and the views are told.
        QTest::newRow("show a shown channel")
            << Edit([=](OrganizationModel &m) { return m.setChannelHidden(false, a); }) << aKey
            << std::optional<Preference>(aNamed) << 1;
        // White space at the ends is cut, line breaks and tabs included; the two spaces inside
        // stay.
        QTest::newRow("rename with white space around")
            << Edit([=](OrganizationModel &m) { return m.renameChannel(a, QStringLiteral(" \n Erstes  Programm\t ")); })
            << aKey << with(aNamed, [](Preference &p) { p.customName = QStringLiteral("Erstes  Programm"); }) << 1;
        // A name of spaces means no own name. The record stays because channel a also has a
        // position.
        QTest::newRow("rename to spaces only")
            << Edit([=](OrganizationModel &m) { return m.renameChannel(a, QStringLiteral("   ")); }) << aKey
            << with(aNamed, [](Preference &p) { p.customName.reset(); }) << 1;
        // Kept as an own name although it equals the source's, so a later change of name in the
        // source would not show.
        QTest::newRow("rename to the source's name")
            << Edit([=](OrganizationModel &m) { return m.renameChannel(a, a.name); }) << aKey
            << with(aNamed, [&](Preference &p) { p.customName = a.name; }) << 1;
        // There is no record before or after, yet the empty preference is handed to the store
        // once.
        QTest::newRow("rename a channel without a preference to nothing")
            << Edit([](OrganizationModel &m) { return m.renameChannel(channel(QStringLiteral("b")), std::nullopt); })
            << channelKey(QStringLiteral("b")) << std::optional<Preference>() << 1;
        // Being hidden was its only choice, so showing the group removes the record.
        QTest::newRow("show a group") << Edit([](OrganizationModel &m) {
            return m.setGroupHidden(false, QStringLiteral("Kinder"), GroupArea::movie);
        }) << groupKey(QStringLiteral("Kinder"), GroupArea::movie)
                                      << std::optional<Preference>() << 1;
        QTest::newRow("rename a group") << Edit([](OrganizationModel &m) {
            return m.renameGroup(QStringLiteral("Kinder"), GroupArea::movie, QStringLiteral(" Kids "));
        }) << groupKey(QStringLiteral("Kinder"), GroupArea::movie)
                                        << with(hidden(groupKey(QStringLiteral("Kinder"), GroupArea::movie)),
                                               [](Preference &p) { p.customName = QStringLiteral("Kids"); })
                                        << 1;
        QTest::newRow("unhide a stored key")
            << Edit([](OrganizationModel &m) { return m.unhide(groupKey(QStringLiteral("Kinder"), GroupArea::movie)); })
            << groupKey(QStringLiteral("Kinder"), GroupArea::movie) << std::optional<Preference>() << 1;
        // "Kinder" is stored for movie and not for live, so this key is unknown: no save and no
        // signal.
        QTest::newRow("unhide an unknown key")
            << Edit([](OrganizationModel &m) { return m.unhide(groupKey(QStringLiteral("Kinder"))); })
            << groupKey(QStringLiteral("Kinder")) << std::optional<Preference>() << 0;
    }

    void hidingAndNaming()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, key);
        QFETCH(std::optional<Preference>, expected);
        QFETCH(int, saves);
        Preference aNamed = named(channelKey(QStringLiteral("a")), QStringLiteral("Alt"));
        aNamed.sortIndex = 4;
        store().put(aNamed);
        store().put(hidden(groupKey(QStringLiteral("Kinder"), GroupArea::movie)));
        reload();
        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        awaitTask(edit(model()));
        const QHash<QString, Preference> stored = store().stored();
        // A missing record is compared as nullopt, so an empty one left behind in the store would
        // fail the test.
        QCOMPARE(stored.contains(key) ? std::optional<Preference>(stored.value(key)) : std::nullopt, expected);
        QCOMPARE(model().preferences().contains(key) ? std::optional<Preference>(model().preferences().value(key))
                                                     : std::nullopt,
            expected);
        QCOMPARE(store().preferenceSaves, saves);
        // Each save raises the revision once, so the two counts are equal in each row.
        QCOMPARE(revision.count(), saves);
        // Only the row that hides channel a leaves a hidden channel. The group renamed while
        // hidden does not count as one.
        QCOMPARE(model().hiddenChannels().size(), expected && expected->isHidden && key == channelKey("a") ? 1 : 0);
    }

    void quickEditsOfOneChannelBothSurvive()
    {
        reload();
        const Channel a = channel(QStringLiteral("a"));
        // Four edits are started before any is awaited. They have to take turns, or the later edit
        // of a would write back a preference without the new name.
        StartedTask<void> renaming(model().renameChannel(a, QStringLiteral("Eins")));
        StartedTask<void> hiding(model().setChannelHidden(true, a));
        StartedTask<void> first(model().toggleFavorite(channel(QStringLiteral("b"))));
        StartedTask<void> second(model().toggleFavorite(channel(QStringLiteral("c"))));
        renaming.result();
        hiding.result();
        first.result();
        second.result();
        Preference expected = named(channelKey(QStringLiteral("a")), QStringLiteral("Eins"));
        expected.isHidden = true;
        QCOMPARE(store().stored().value(channelKey(QStringLiteral("a"))), expected);
        QCOMPARE(model().preferences().value(channelKey(QStringLiteral("a"))), expected);
        // Each new favourite goes last among the favourites of its moment.
        QCOMPARE(store().stored().value(channelKey(QStringLiteral("c"))).favoriteOrder, 1);
        QCOMPARE(idsOf(model().favorites()), QStringList({ "b", "c" }));
        // One for the reload and one for each of the four edits.
        QCOMPARE(model().revision(), 5);
    }

    void editingAFolder_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<int>("saves");
        // A copy as a view would hold it, with the same id as the stored folder. The edits find
        // the folder by that id.
        const ChannelFolder held = folder(kFolderA, QStringLiteral("Abends"), { "a", "b" });
        const Channel a = channel(QStringLiteral("a"));
        QTest::newRow("add") << Edit([=](OrganizationModel &m) { return m.addToFolder(channel("c"), held); })
                             << "Abends"
                             << "abc" << 1;
        // A channel is in a folder once at most when it is added this way, so there is nothing to
        // save.
        QTest::newRow("add one already in")
            << Edit([=](OrganizationModel &m) { return m.addToFolder(a, held); }) << "Abends"
            << "ab" << 0;
        QTest::newRow("remove") << Edit([=](OrganizationModel &m) { return m.removeFromFolder(a, held); }) << "Abends"
                                << "b" << 1;
        // Unlike adding a channel that is already in, this saves the unchanged folder once.
        QTest::newRow("remove one not in")
            << Edit([=](OrganizationModel &m) { return m.removeFromFolder(channel("x"), held); }) << "Abends"
            << "ab" << 1;
        QTest::newRow("move down") << Edit([=](OrganizationModel &m) { return m.moveFolderChannel(a, held, 1); })
                                   << "Abends"
                                   << "ba" << 1;
        QTest::newRow("move up on the first")
            << Edit([=](OrganizationModel &m) { return m.moveFolderChannel(a, held, -1); }) << "Abends"
            << "ab" << 0;
        // b at index 1 is dropped on a at 0 and takes its place.
        QTest::newRow("drop") << Edit([=](OrganizationModel &m) { return m.dropFolderChannel("b", "a", held); })
                              << "Abends"
                              << "ba" << 1;
        QTest::newRow("drop of a channel not in it")
            << Edit([=](OrganizationModel &m) { return m.dropFolderChannel("x", "a", held); }) << "Abends"
            << "ab" << 0;
        QTest::newRow("rename") << Edit([=](OrganizationModel &m) { return m.renameFolder(held, " Spät\n"); }) << "Spät"
                                << "ab" << 1;
        // Saved although nothing differs. Only a name that is empty after trimming is turned away,
        // as the next row shows.
        QTest::newRow("rename to the same name")
            << Edit([=](OrganizationModel &m) { return m.renameFolder(held, "Abends"); }) << "Abends"
            << "ab" << 1;
        QTest::newRow("rename to spaces only")
            << Edit([=](OrganizationModel &m) { return m.renameFolder(held, "  "); }) << "Abends"
            << "ab" << 0;
    }

    void editingAFolder()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, name);
        QFETCH(QString, channels);
        QFETCH(int, saves);
        store().put(folder(kFolderA, QStringLiteral("Abends"), { "a", "b" }));
        // Not touched by any row; it shows that an edit changes its own folder alone and keeps the
        // order of the folders.
        store().put(folder(kFolderB, QStringLiteral("Morgens"), { "c" }));
        reload();
        QSignalSpy revision(m_model.get(), &OrganizationModel::revisionChanged);
        awaitTask(edit(model()));
        const QStringList ids = channels.split(QString(), Qt::SkipEmptyParts);
        const QList<ChannelFolder> expected { folder(kFolderA, name, ids), folder(kFolderB, "Morgens", { "c" }) };
        QCOMPARE(store().storedFolders(), expected);
        QCOMPARE(model().folders(), expected);
        // The resolved channels must follow the folder's ids at once, without another reload.
        QCOMPARE(idsOf(model().folderChannels().value(QUuid::fromString(kFolderA))), ids);
        QCOMPARE(store().folderSaves, saves);
        // An edit that saves nothing must not tell the views anything either.
        QCOMPARE(revision.count(), saves);
    }

    void creatingAFolder()
    {
        store().put(folder(kFolderA, QStringLiteral("Abends")));
        reload();
        // A blank name makes no folder, whether or not a channel comes with it, and raises no
        // revision.
        awaitTask(model().createFolder(QStringLiteral(" \t "), channel(QStringLiteral("a"))));
        QCOMPARE(store().folderSaves, 0);
        QCOMPARE(model().revision(), 1);

        awaitTask(model().createFolder(QStringLiteral(" Sport "), channel(QStringLiteral("c"))));
        awaitTask(model().createFolder(QStringLiteral("Leer"), std::nullopt));
        // New folders go to the end in the order they were made: "Abends", then "Sport", then
        // "Leer".
        const QList<ChannelFolder> stored = store().storedFolders();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[1].name, QStringLiteral("Sport"));
        QCOMPARE(stored[1].channelIDs, QStringList({ "c" }));
        QCOMPARE(stored[2].channelIDs, QStringList());
        // The ids are made by the model, so two folders made one after the other must not share
        // one.
        QVERIFY(stored[1].id != stored[2].id && !stored[1].id.isNull());
        QCOMPARE(model().folders(), stored);
        QCOMPARE(idsOf(model().folderChannels().value(stored[1].id)), QStringList({ "c" }));
        QCOMPARE(model().revision(), 3);
    }

    void aFailedFolderSaveChangesNothing()
    {
        store().put(folder(kFolderA, QStringLiteral("Abends"), { "a" }));
        reload();
        store().failFolderSave = true;
        QSignalSpy folders(m_model.get(), &OrganizationModel::foldersChanged);
        awaitTask(model().addToFolder(channel(QStringLiteral("b")), model().folders().first()));
        // Folders have a message of their own, apart from the one for preferences.
        QCOMPARE(model().errorMessage(), OrganizationModel::folderSaveFailedMessage());
        QCOMPARE(model().folders().first().channelIDs, QStringList({ "a" }));
        QCOMPARE(folders.count(), 0);
        // Only the reload counts: a failed folder save tells the views nothing beyond the message.
        QCOMPARE(model().revision(), 1);
    }

    void deletingAFolder_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("stored") << false;
        QTest::newRow("failing") << true;
    }

    void deletingAFolder()
    {
        QFETCH(bool, fails);
        store().put(folder(kFolderA, QStringLiteral("Abends"), { "a" }));
        store().put(folder(kFolderB, QStringLiteral("Morgens"), { "b" }));
        reload();
        store().failFolderDelete = fails;
        // The folder is passed as the model lists it, here "Abends", which is the first of the
        // two.
        awaitTask(model().deleteFolder(model().folders().first()));
        QCOMPARE(model().folders().size(), fails ? 2 : 1);
        // The resolved channels go together with the folder: gone after a delete, still there
        // after a failure.
        QCOMPARE(model().folderChannels().contains(QUuid::fromString(kFolderA)), fails);
        QCOMPARE(model().errorMessage(), fails ? OrganizationModel::folderDeleteFailedMessage() : QString());
        // Rises in both rows, so a failed delete makes the views look again, unlike a failed
        // folder save.
        QCOMPARE(model().revision(), 2);
    }

    void quickFolderEditsBothSurvive()
    {
        store().put(folder(kFolderA, QStringLiteral("Abends"), { "a" }));
        reload();
        // Both start from the folder as the view showed it.
        const ChannelFolder shown = model().folders().first();
        StartedTask<void> adding(model().addToFolder(channel(QStringLiteral("b")), shown));
        StartedTask<void> renaming(model().renameFolder(shown, QStringLiteral("Spät")));
        // The folder as shown does not contain b, so this move works only if it starts from the
        // folder as the first edit left it.
        StartedTask<void> moving(model().moveFolderChannel(channel(QStringLiteral("b")), shown, -1));
        adding.result();
        renaming.result();
        moving.result();
        // a becomes a, b with the first edit, the second changes the name, and the third moves b
        // up in front of a.
        const QList<ChannelFolder> expected { folder(kFolderA, QStringLiteral("Spät"), { "b", "a" }) };
        QCOMPARE(store().storedFolders(), expected);
        QCOMPARE(model().folders(), expected);
    }
};

// The .moc included below defines the meta-object through which Qt Test finds the slots; the class
// is declared in this source file, so no header could bring it in.
QTEST_MAIN(OrganizationModelTest)
#include "OrganizationModelTest.moc"
