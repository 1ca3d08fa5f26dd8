/*
 * Checks saved preferences and channel folders against whatever repository the derived class
 * supplies. Each case takes its own repository from makeRepository(), writes to it one awaited
 * call at a time, then reads back and compares, so no case depends on what another left behind.
 * Preferences come back as a hash looked up by key, folders as a list whose order is part of what
 * is checked. QVERIFY and QCOMPARE return from the slot at the first failure, so later steps can
 * rely on the earlier checks.
 */
#include "tests/support/OrganizationRepositoryCases.h"

#include "Core/Records/PreferenceKey.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

using namespace ContractCaseSupport;

namespace {

// Takes the bare channel id and builds the key itself; lookups in the cases must go through
// PreferenceKey::channel too, or they miss the entry.
Preference favourite(const QString &channelID, qint64 order)
{
    Preference preference;
    preference.key = PreferenceKey::channel(channelID);
    preference.isFavorite = true;
    preference.favoriteOrder = order;
    return preference;
}

// Takes a finished key, unlike favourite(), so callers wrap a channel id in PreferenceKey::channel
// first.
Preference hidden(const QString &key)
{
    Preference preference;
    preference.key = key;
    preference.isHidden = true;
    return preference;
}

// QUuid::fromString gives a null id for malformed text instead of failing, so pass one of the
// well-formed constants below.
ChannelFolder folder(const QString &uuid, const QString &name, QStringList channelIDs)
{
    return ChannelFolder { QUuid::fromString(uuid), name, std::move(channelIDs) };
}

// Keeps the order and number of the folders but drops ids and channel lists, so a comparison of
// names says nothing about the contents.
QStringList names(const QList<ChannelFolder> &folders)
{
    QStringList result;
    for (const ChannelFolder &folder : folders)
        result.append(folder.name);
    return result;
}

const QString kFolderA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kFolderB = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
const QString kFolderC = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000003");

} // namespace

// The last three calls have nothing to compare: they show that deleting an unknown folder,
// reordering with an empty list and clearing an empty profile are accepted.
void OrganizationRepositoryCases::emptyAtFirst()
{
    const auto repository = makeRepository();
    QVERIFY(awaitTask(repository->preferences(kProfile)).isEmpty());
    QVERIFY(awaitTask(repository->folders(kProfile)).isEmpty());
    awaitTask(repository->deleteFolder(QUuid::fromString(kFolderA), kProfile));
    awaitTask(repository->reorderFavorites({}, kProfile));
    awaitTask(repository->deleteAll(kProfile));
}

// An entry is kept only while it is a favourite, hidden or otherwise customised. The case saves
// three such entries and one without content, then replaces one and empties another.
void OrganizationRepositoryCases::savePreferenceKeepsOnlyWhatSaysSomething()
{
    const auto repository = makeRepository();
    const Preference fav = favourite(QStringLiteral("a"), 2);
    Preference named;
    named.key = PreferenceKey::group(GroupArea::live, QStringLiteral("News"));
    named.customName = QStringLiteral("Nachrichten");
    named.sortIndex = 4;
    // Hidden with an empty own name says something and keeps the empty name.
    Preference emptyName = hidden(PreferenceKey::channel(QStringLiteral("b")));
    emptyName.customName = QString();
    awaitTask(repository->savePreference(fav, kProfile));
    awaitTask(repository->savePreference(named, kProfile));
    awaitTask(repository->savePreference(emptyName, kProfile));
    // A favourite order alone says nothing.
    Preference orderOnly;
    orderOnly.key = PreferenceKey::channel(QStringLiteral("c"));
    orderOnly.favoriteOrder = 5;
    awaitTask(repository->savePreference(orderOnly, kProfile));

    QHash<QString, Preference> stored = awaitTask(repository->preferences(kProfile));
    // Four saves leave three entries, because orderOnly is not stored.
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.value(fav.key), fav);
    QCOMPARE(stored.value(named.key), named);
    QCOMPARE(stored.value(emptyName.key), emptyName);

    // Replaced by key; reset to say nothing, it is gone.
    Preference renamed = named;
    renamed.customName = QStringLiteral("Info");
    awaitTask(repository->savePreference(renamed, kProfile));
    Preference cleared;
    cleared.key = fav.key;
    // The order stays at 2 while isFavorite is back to its default, so removal must not depend on
    // the order being reset as well.
    cleared.favoriteOrder = 2;
    awaitTask(repository->savePreference(cleared, kProfile));
    stored = awaitTask(repository->preferences(kProfile));
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.value(named.key), renamed);
    QVERIFY(!stored.contains(fav.key));
}

// Numbers come from the place in the passed list, counted from 0, and are written only to entries
// that are already favourites. The call neither creates preferences nor turns a channel into a
// favourite.
void OrganizationRepositoryCases::reorderFavoritesTouchesOnlyListedFavourites()
{
    const auto repository = makeRepository();
    awaitTask(repository->savePreference(favourite(QStringLiteral("a"), 7), kProfile));
    awaitTask(repository->savePreference(hidden(PreferenceKey::channel(QStringLiteral("c"))), kProfile));
    awaitTask(repository->savePreference(favourite(QStringLiteral("d"), 9), kProfile));
    awaitTask(repository->savePreference(favourite(QStringLiteral("e"), 1), kProfile));

    // b has no preference and c is no favourite: they keep their gaps in the numbering.
    awaitTask(repository->reorderFavorites(
        { QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("a") }, kProfile));
    const QHash<QString, Preference> stored = awaitTask(repository->preferences(kProfile));
    QCOMPARE(stored.size(), 4);
    // The list is b, c, e, a: e stands at index 2 and a at index 3. Closing the gaps left by b and
    // c would give 0 and 1 instead.
    QCOMPARE(stored.value(PreferenceKey::channel(QStringLiteral("e"))).favoriteOrder, qint64(2));
    QCOMPARE(stored.value(PreferenceKey::channel(QStringLiteral("a"))).favoriteOrder, qint64(3));
    // d is a favourite but not in the list, so its 9 survives, even though it is now far from the
    // new numbers.
    QCOMPARE(stored.value(PreferenceKey::channel(QStringLiteral("d"))).favoriteOrder, qint64(9));
    // The whole record is compared, so an order of 1 written to c for its place in the list would
    // fail here.
    QCOMPARE(
        stored.value(PreferenceKey::channel(QStringLiteral("c"))), hidden(PreferenceKey::channel(QStringLiteral("c"))));
    QVERIFY(!stored.contains(PreferenceKey::channel(QStringLiteral("b"))));
}

// A folder's place is set when it is first saved. Later saves under the same id change the
// contents only, and a deletion closes the gap.
void OrganizationRepositoryCases::foldersKeepTheirPlaces()
{
    const auto repository = makeRepository();
    awaitTask(repository->saveFolder(
        folder(kFolderA, QStringLiteral("Sport"), { QStringLiteral("x"), QStringLiteral("y") }), kProfile));
    awaitTask(repository->saveFolder(folder(kFolderB, QStringLiteral("Kinder"), {}), kProfile));
    // Saving an existing folder replaces its name and whole list and keeps its place.
    awaitTask(repository->saveFolder(
        folder(kFolderA, QStringLiteral("Fussball"), { QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("y") }),
        kProfile));
    // Folder A is still ahead of B although it was saved last. Its list is exactly the new one: x
    // is gone, and y appears twice, since duplicates are neither merged nor sorted.
    QCOMPARE(awaitTask(repository->folders(kProfile)),
        QList<ChannelFolder>({ folder(kFolderA, QStringLiteral("Fussball"),
                                   { QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("y") }),
            folder(kFolderB, QStringLiteral("Kinder"), {}) }));

    awaitTask(repository->deleteFolder(QUuid::fromString(kFolderA), kProfile));
    // With A gone, B is the first folder and the new C goes behind it, not into the place A had.
    awaitTask(repository->saveFolder(folder(kFolderC, QStringLiteral("Filme"), { QStringLiteral("f") }), kProfile));
    QCOMPARE(names(awaitTask(repository->folders(kProfile))),
        QStringList({ QStringLiteral("Kinder"), QStringLiteral("Filme") }));
}

// Both profiles get the same channel key and the same folder id, so a repository that identifies
// records without the profile would overwrite or delete across them.
void OrganizationRepositoryCases::deleteAllAndProfilesAreSeparate()
{
    const auto repository = makeRepository();
    awaitTask(repository->savePreference(favourite(QStringLiteral("a"), 0), kProfile));
    awaitTask(repository->saveFolder(folder(kFolderA, QStringLiteral("Mein"), {}), kProfile));
    // The same folder id under another profile is another folder.
    awaitTask(repository->saveFolder(folder(kFolderA, QStringLiteral("Dein"), {}), kOtherProfile));
    awaitTask(repository->savePreference(favourite(QStringLiteral("a"), 4), kOtherProfile));
    // Read before the deletion, to show that the second save under the shared id did not rename
    // this profile's folder.
    QCOMPARE(names(awaitTask(repository->folders(kProfile))), QStringList({ QStringLiteral("Mein") }));

    awaitTask(repository->deleteAll(kProfile));
    QVERIFY(awaitTask(repository->preferences(kProfile)).isEmpty());
    QVERIFY(awaitTask(repository->folders(kProfile)).isEmpty());
    QCOMPARE(names(awaitTask(repository->folders(kOtherProfile))), QStringList({ QStringLiteral("Dein") }));
    // The order 4 also tells the surviving record apart from the deleted one, which had 0.
    QCOMPARE(awaitTask(repository->preferences(kOtherProfile))
                 .value(PreferenceKey::channel(QStringLiteral("a")))
                 .favoriteOrder,
        qint64(4));
}
