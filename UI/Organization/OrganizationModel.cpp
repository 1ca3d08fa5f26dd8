/*
 * Keeps a profile's preferences and folders in memory, answers queries from them and writes edits
 * through to the repository. Edits are coroutines that wait for a turn, so one runs at a time and
 * reads what the edits before it left. After a save the memory is updated or read anew, and
 * rebuild() looks up the channels of favourites, hidden entries and folders and emits the signals
 * that refill the row lists. The methods taking ids and names start these coroutines through
 * launch(). The model can be destroyed during a co_await, so code that needs it afterwards checks
 * a guarded pointer first.
 */
#include "UI/Organization/OrganizationModel.h"

#include "Core/Records/PreferenceKey.h"
#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/Text.h"
#include "UI/Shared/DragReorder.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

Q_LOGGING_CATEGORY(logOrganization, "ch.zuvo.ondivo.organization")

const QString kChannelPrefix = QStringLiteral("channel:");

// Missing, empty and blank names come out as none, which removes an own name and stops a folder
// edit; " Kino " becomes "Kino".
std::optional<QString> trimmedName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Items without an own position follow all that have one; equal positions keep the given order.
template <class T, class KeyOf> QList<T> sortedByPosition(const QList<T> &items, KeyOf sortKeyOf)
{
    QList<qint64> keys;
    keys.reserve(items.size());
    // Three items with the positions none, 1 and 0 come out in the order third, second, first.
    for (const T &item : items)
        keys.append(sortKeyOf(item).value_or(std::numeric_limits<qint64>::max()));
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted instead of items, so the keys are worked out once per item and the ties
    // among items without a position keep their order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(items[index]);
    return sorted;
}

QStringList channelIDs(const QList<Channel> &channels)
{
    QStringList ids;
    ids.reserve(channels.size());
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

QStringList groupNames(const QList<ChannelGroup> &groups)
{
    QStringList names;
    names.reserve(groups.size());
    for (const ChannelGroup &group : groups)
        names.append(group.name);
    return names;
}

// Ends the turn of an edit however it leaves, unless the model went away meanwhile.
class TurnHolder
{
public:
    explicit TurnHolder(OrganizationModel *model, void (OrganizationModel::*end)())
        : m_model(model)
        , m_end(end)
    { }
    ~TurnHolder()
    {
        // endTurn() may resume the next waiting edit right here, so that edit runs inside this
        // destructor until it first suspends.
        if (m_model)
            (m_model.data()->*m_end)();
    }
    TurnHolder(const TurnHolder &) = delete;
    TurnHolder &operator=(const TurnHolder &) = delete;

private:
    QPointer<OrganizationModel> m_model;
    void (OrganizationModel::*m_end)();
};

} // namespace

// Looked up as translatable texts whose key is the German text itself.
QString OrganizationModel::loadFailedMessage()
{
    return tr("Favoriten und Ordner konnten nicht gelesen werden.");
}

QString OrganizationModel::saveFailedMessage()
{
    return tr("Die Änderung konnte nicht gespeichert werden.");
}

QString OrganizationModel::reorderFailedMessage()
{
    return tr("Die Reihenfolge konnte nicht gespeichert werden.");
}

QString OrganizationModel::folderSaveFailedMessage()
{
    return tr("Der Ordner konnte nicht gespeichert werden.");
}

QString OrganizationModel::folderDeleteFailedMessage()
{
    return tr("Der Ordner konnte nicht gelöscht werden.");
}

// Nothing is read here; reload() fills the model. The signal folderChannelsChanged is not tied to
// showRows(), because the folder rows show the number of stored ids and not the channels found for
// them.
OrganizationModel::OrganizationModel(Profile profile, std::shared_ptr<OrganizationRepository> repository,
    std::shared_ptr<CatalogRepository> catalog, QObject *parent)
    : ScreenModel(parent)
    , m_profile(std::move(profile))
    , m_repository(std::move(repository))
    , m_catalog(std::move(catalog))
    , m_favoriteRows(std::make_unique<RowList>())
    , m_folderRows(std::make_unique<RowList>(QList<QByteArray> { QByteArrayLiteral("channelCount") }))
    , m_hiddenChannelRows(std::make_unique<RowList>())
{
    // Own names live in the preferences, so their change renames rows too.
    for (auto changed : { &OrganizationModel::preferencesChanged, &OrganizationModel::foldersChanged,
             &OrganizationModel::favoritesChanged, &OrganizationModel::hiddenChannelsChanged })
        connect(this, changed, this, &OrganizationModel::showRows);
}

OrganizationModel::~OrganizationModel()
{
    // Edits still waiting for their turn end without touching the model.
    m_closing = true;
    // m_closing is set before this, so a turn asked for during the resumes is granted without
    // queueing; the swap keeps the queue being walked apart from m_waitingEdits.
    std::deque<std::coroutine_handle<>> waiting;
    waiting.swap(m_waitingEdits);
    for (std::coroutine_handle<> edit : waiting)
        edit.resume();
}

// A closing model lets the caller pass without waiting, a running edit makes it queue, and
// otherwise the turn is taken at once. Flag and queue have no lock, so edits have to start and
// resume on the model's thread.
bool OrganizationModel::Turn::await_ready()
{
    if (model->m_closing)
        return true;
    if (model->m_editRunning)
        return false;
    model->m_editRunning = true;
    return true;
}

// Handles join at the back and endTurn() takes from the front, so edits run in the order they
// asked.
void OrganizationModel::Turn::await_suspend(std::coroutine_handle<> waiting)
{
    model->m_waitingEdits.push_back(waiting);
}

// With A running and B and C waiting, the end of A resumes B while m_editRunning stays true, so a
// new D queues behind C.
void OrganizationModel::endTurn()
{
    if (m_waitingEdits.empty()) {
        m_editRunning = false;
        return;
    }
    // The turn passes straight on, so no edit started later can overtake a waiting one.
    std::coroutine_handle<> next = m_waitingEdits.front();
    // The handle leaves the queue before it is resumed, because the resumed edit may finish at
    // once and call endTurn() again from within this call.
    m_waitingEdits.pop_front();
    next.resume();
}

void OrganizationModel::setPendingEdit(const std::optional<PendingEdit> &edit)
{
    if (edit == m_pendingEdit)
        return;
    m_pendingEdit = edit;
    Q_EMIT pendingEditChanged();
}

// The cause goes to the log and the user gets the fixed message alone.
void OrganizationModel::report(const QString &message, const std::exception_ptr &error)
{
    qCCritical(logOrganization).noquote()
        << QStringLiteral("%1 %2").arg(message, AppError::localizedDescription(error));
    setErrorMessage(message);
}

// The order writers save row by row and call this once at the end; rebuild() calls it when its
// lists are new.
void OrganizationModel::raiseRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

// A reload that finds equal preferences emits nothing, so the rows are not rebuilt for it.
void OrganizationModel::assignPreferences(QHash<QString, Preference> preferences)
{
    if (preferences == m_preferences)
        return;
    m_preferences = std::move(preferences);
    Q_EMIT preferencesChanged();
}

void OrganizationModel::assignFolders(QList<ChannelFolder> folders)
{
    if (folders == m_folders)
        return;
    m_folders = std::move(folders);
    Q_EMIT foldersChanged();
}

// Queries

Preference OrganizationModel::preferenceAt(const QString &key) const
{
    const auto found = m_preferences.constFind(key);
    if (found != m_preferences.constEnd())
        return *found;
    // The fresh preference carries its key but is not put into m_preferences; an edit that saves
    // it does that.
    Preference fresh;
    fresh.key = key;
    return fresh;
}

Preference OrganizationModel::channelPreference(const Channel &channel) const
{
    return preferenceAt(PreferenceKey::channel(channel.id));
}

Preference OrganizationModel::groupPreference(const QString &name, GroupArea area) const
{
    return preferenceAt(PreferenceKey::group(area, name));
}

// No entry and an entry without a position both give none.
std::optional<qint64> OrganizationModel::sortIndex(const QString &key) const
{
    const auto found = m_preferences.constFind(key);
    return found == m_preferences.constEnd() ? std::nullopt : found->sortIndex;
}

// Hidden groups stay in, which GroupOrderList relies on to list them.
QList<ChannelGroup> OrganizationModel::orderedGroups(const QList<ChannelGroup> &groups, GroupArea area) const
{
    return sortedByPosition(
        groups, [&](const ChannelGroup &group) { return sortIndex(PreferenceKey::group(area, group.name)); });
}

// Ordering comes first and hidden groups drop out after it; removal keeps the order of the rest.
QList<ChannelGroup> OrganizationModel::visibleGroups(const QList<ChannelGroup> &groups, GroupArea area) const
{
    QList<ChannelGroup> visible = orderedGroups(groups, area);
    visible.removeIf([&](const ChannelGroup &group) { return isGroupHidden(group.name, area); });
    return visible;
}

// The provider's name stays the key of the lookup; an own name just replaces it for display.
QString OrganizationModel::groupName(const QString &name, GroupArea area) const
{
    const auto found = m_preferences.constFind(PreferenceKey::group(area, name));
    if (found != m_preferences.constEnd() && found->customName)
        return *found->customName;
    return name;
}

bool OrganizationModel::isGroupHidden(const QString &name, GroupArea area) const
{
    const auto found = m_preferences.constFind(PreferenceKey::group(area, name));
    return found != m_preferences.constEnd() && found->isHidden;
}

// Only the given groups count, so a position saved for a group the provider has dropped does not
// make the order an own one.
bool OrganizationModel::hasCustomGroupOrder(GroupArea area, const QList<ChannelGroup> &groups) const
{
    return std::any_of(groups.begin(), groups.end(),
        [&](const ChannelGroup &group) { return sortIndex(PreferenceKey::group(area, group.name)).has_value(); });
}

QList<Channel> OrganizationModel::orderedChannels(const QList<Channel> &channels) const
{
    return sortedByPosition(
        channels, [&](const Channel &channel) { return sortIndex(PreferenceKey::channel(channel.id)); });
}

// The order given is kept: unlike visibleGroups() this does not apply saved positions.
QList<Channel> OrganizationModel::visibleChannels(const QList<Channel> &channels) const
{
    QList<Channel> visible = channels;
    visible.removeIf([&](const Channel &channel) { return isHidden(channel); });
    return visible;
}

QString OrganizationModel::displayName(const Channel &channel) const
{
    return channelName(channel.id, channel.name);
}

QString OrganizationModel::channelName(const QString &channelID, const QString &name) const
{
    const auto found = m_preferences.constFind(PreferenceKey::channel(channelID));
    if (found != m_preferences.constEnd() && found->customName)
        return *found->customName;
    return name;
}

bool OrganizationModel::isHidden(const Channel &channel) const
{
    const auto found = m_preferences.constFind(PreferenceKey::channel(channel.id));
    return found != m_preferences.constEnd() && found->isHidden;
}

bool OrganizationModel::isFavorite(const Channel &channel) const
{
    const auto found = m_preferences.constFind(PreferenceKey::channel(channel.id));
    return found != m_preferences.constEnd() && found->isFavorite;
}

QStringList OrganizationModel::hiddenKeys(const QString &prefix) const
{
    QStringList keys;
    // The hash has no order of its own, hence the sort below.
    for (auto it = m_preferences.constBegin(); it != m_preferences.constEnd(); ++it) {
        if (it.key().startsWith(prefix) && it->isHidden)
            keys.append(it.key());
    }
    // QString orders by UTF-16 code units, which differs from code-point order above U+E000.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](QChar x, QChar y) {
            // The offset lifts surrogates above the other units: U+FF5E ranks as 0xFF5E, while
            // U+1F600 starts with 0xD83D and ranks as 0x2D83D, so it comes later.
            const auto rank = [](QChar c) { return c.isSurrogate() ? 0x20000 + c.unicode() : int(c.unicode()); };
            return rank(x) < rank(y);
        });
    });
    return keys;
}

// Loading

QCoro::Task<> OrganizationModel::reload()
{
    QPointer<OrganizationModel> self(this);
    // An own reference keeps the repository alive if the model goes away during a read.
    const std::shared_ptr<OrganizationRepository> repository = m_repository;
    const QUuid profileID = m_profile.id;
    // A later reload raises the counter, and this one then gives up after its reads.
    const quint64 ticket = ++m_reloadGeneration;
    for (;;) {
        // If a save lands while the store is read, the result may predate it: 4 before and 5 after
        // means reading again.
        const quint64 changesBefore = self->m_localChanges;
        // QCoro tasks begin when called, so both reads are under way before the first is awaited.
        QCoro::Task<QHash<QString, Preference>> readingPreferences = repository->preferences(profileID);
        QCoro::Task<QList<ChannelFolder>> readingFolders = repository->folders(profileID);
        QHash<QString, Preference> preferences;
        QList<ChannelFolder> folders;
        std::exception_ptr failure;
        try {
            preferences = co_await std::move(readingPreferences);
        } catch (...) {
            // The exception is kept for later, since C++ allows no co_await inside a catch block.
            failure = std::current_exception();
        }
        if (failure) {
            // The folder read has to end before the task does; its result is of no use.
            try {
                co_await std::move(readingFolders);
            } catch (...) { }
        } else {
            try {
                folders = co_await std::move(readingFolders);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // The guarded pointer is tested first, as the counter belongs to the model.
        if (!self || ticket != self->m_reloadGeneration)
            co_return;
        // Preferences and folders held so far stay in place when a read fails.
        if (failure) {
            self->report(loadFailedMessage(), failure);
            co_return;
        }
        if (changesBefore != self->m_localChanges)
            continue;
        self->assignPreferences(std::move(preferences));
        self->assignFolders(std::move(folders));
        break;
    }
    // This runs even if both came back equal, so the channels are looked up in the catalog anew.
    co_await self->rebuild();
}

QCoro::Task<> OrganizationModel::rebuild()
{
    QPointer<OrganizationModel> self(this);
    const quint64 ticket = ++m_rebuildGeneration;
    // A newer rebuild started during the lookup publishes its own lists, so this one must not
    // overwrite them with older ones.
    const auto superseded = [&] { return !self || ticket != self->m_rebuildGeneration; };

    QList<Preference> favourites;
    for (const Preference &preference : std::as_const(m_preferences)) {
        // Group preferences share the hash, so the prefix picks out the channels.
        if (preference.isFavorite && preference.key.startsWith(kChannelPrefix))
            favourites.append(preference);
    }
    std::sort(favourites.begin(), favourites.end(), [](const Preference &a, const Preference &b) {
        if (a.favoriteOrder != b.favoriteOrder)
            return a.favoriteOrder < b.favoriteOrder;
        // The key settles equal orders; without it the order of the hash would show through.
        return a.key < b.key;
    });
    QStringList favouriteIDs;
    for (const Preference &preference : std::as_const(favourites))
        favouriteIDs.append(preference.key.mid(kChannelPrefix.size()));
    QStringList hiddenIDs = hiddenKeys(kChannelPrefix);
    for (QString &key : hiddenIDs)
        key.remove(0, kChannelPrefix.size());
    // The copy keeps lookup and result in agreement, even if m_folders changes during the
    // co_await.
    const QList<ChannelFolder> folders = m_folders;

    // Every channel of the three lists in one lookup: a heavy user's favourites and folders hold
    // hundreds of channels, and one lookup each kept the rebuild waiting on the catalog as often.
    QStringList wanted = favouriteIDs + hiddenIDs;
    for (const ChannelFolder &folder : folders)
        wanted.append(folder.channelIDs);
    const QHash<QString, Channel> known = co_await lookUpChannels(std::move(wanted));
    if (superseded())
        co_return;

    QList<Channel> resolvedFavourites = channelsInOrder(favouriteIDs, known);
    // Each list is compared before it is assigned, so its signal stands for a real change.
    if (resolvedFavourites != m_favorites) {
        m_favorites = std::move(resolvedFavourites);
        Q_EMIT favoritesChanged();
    }
    QList<Channel> resolvedHidden = channelsInOrder(hiddenIDs, known);
    if (resolvedHidden != m_hiddenChannels) {
        m_hiddenChannels = std::move(resolvedHidden);
        Q_EMIT hiddenChannelsChanged();
    }
    QHash<QUuid, QList<Channel>> perFolder;
    // A folder with no known channel still gets an entry with an empty list.
    for (const ChannelFolder &folder : folders)
        perFolder.insert(folder.id, channelsInOrder(folder.channelIDs, known));
    if (perFolder != m_folderChannels) {
        m_folderChannels = std::move(perFolder);
        Q_EMIT folderChannelsChanged();
    }
    // Raised last, when the three lists are in place, and also when none of them changed.
    raiseRevision();
}

QCoro::Task<QList<Channel>> OrganizationModel::resolveChannels(QStringList ids)
{
    const QHash<QString, Channel> known = co_await lookUpChannels(ids);
    co_return channelsInOrder(ids, known);
}

QCoro::Task<QHash<QString, Channel>> OrganizationModel::lookUpChannels(QStringList ids)
{
    // Catalog and profile id are copied, so the rest of this coroutine runs without the model and
    // needs no check for it.
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    const QUuid profileID = m_profile.id;
    QHash<QString, Channel> known;
    // The catalog is not asked for an empty list.
    if (ids.isEmpty())
        co_return known;
    try {
        known = co_await catalog->channels(ids, profileID);
        co_return known;
    } catch (...) { }
    // The batch failed as a whole: asked one by one, the channels that can be read still are,
    // and each one that cannot is named in the log.
    QSet<QString> asked;
    for (const QString &id : std::as_const(ids)) {
        // A channel can be both a favourite and in a folder, so its id may come twice.
        if (asked.contains(id))
            continue;
        asked.insert(id);
        try {
            std::optional<Channel> channel = co_await catalog->channel(id, profileID);
            // No channel without an exception means the catalog does not have it; it is left out
            // without a log entry.
            if (channel)
                known.insert(id, std::move(*channel));
        } catch (...) {
            qCCritical(logOrganization).noquote() << QStringLiteral("Sender nicht gelesen: %1")
                                                         .arg(AppError::localizedDescription(std::current_exception()));
        }
    }
    co_return known;
}

QList<Channel> OrganizationModel::channelsInOrder(const QStringList &ids, const QHash<QString, Channel> &known)
{
    QList<Channel> channels;
    for (const QString &id : ids) {
        // Unknown ids are skipped, and an id listed twice gives its channel twice.
        const auto found = known.constFind(id);
        if (found != known.cend())
            channels.append(*found);
    }
    return channels;
}

QCoro::Task<> OrganizationModel::savePreference(Preference preference, bool rebuild)
{
    // This takes a turn and storePreference() does not. An edit that already holds the turn has to
    // call the latter, or it would wait for itself.
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    co_await storePreference(std::move(preference), rebuild);
}

QCoro::Task<> OrganizationModel::storePreference(Preference preference, bool rebuild)
{
    QPointer<OrganizationModel> self(this);
    const std::shared_ptr<OrganizationRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        // The store is written first: if that fails, m_preferences is still as before and nothing
        // has to be undone.
        co_await repository->savePreference(preference, m_profile.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->report(saveFailedMessage(), failure);
        co_return;
    }
    // Tells a reload already reading that its result may be out of date.
    ++self->m_localChanges;
    // preferenceAt() makes a fresh preference for a missing key, so one back at its defaults needs
    // no entry.
    if (preference.isDefault())
        self->m_preferences.remove(preference.key);
    else
        self->m_preferences.insert(preference.key, preference);
    Q_EMIT self->preferencesChanged();
    // The order writers pass false, or each saved row would cost a lookup in the catalog.
    if (rebuild)
        co_await self->rebuild();
}

// Edits

QStringList OrganizationModel::moveRows(const QStringList &list, const QList<int> &sources, int destination)
{
    // The set drops repeated sources and sorts them, so moved rows keep their order among
    // themselves.
    const std::set<int> taken(sources.begin(), sources.end());
    QStringList moving;
    for (int source : taken) {
        if (source >= 0 && source < list.size())
            moving.append(list[source]);
    }
    // The destination counts in the list before anything is taken out. A B C D with source 0 and
    // destination 3 gives B C A D: A is skipped, B and C follow, then A goes in ahead of D.
    const qsizetype target = std::clamp<qsizetype>(destination, 0, list.size());
    QStringList moved;
    moved.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (index == target)
            moved.append(moving);
        if (!taken.contains(int(index)))
            moved.append(list[index]);
    }
    // The loop ends before the index list.size(), so a drop at the very end is added here.
    if (target == list.size())
        moved.append(moving);
    return moved;
}

std::optional<OrganizationModel::Drop> OrganizationModel::dropMove(
    const QStringList &ids, const QString &dragged, const QString &target)
{
    const std::optional<DragReorder::Move> move = DragReorder::dropMove(ids, dragged, target);
    if (!move)
        return std::nullopt;
    return Drop { move->source, move->destination };
}

namespace {

// The ids with the one at the index swapped with its neighbour step places away; none when
// either is missing.
std::optional<QStringList> swappedWithNeighbour(QStringList ids, const QString &id, int step)
{
    const qsizetype i = ids.indexOf(id);
    if (i < 0)
        return std::nullopt;
    // Stepping beyond either end is no move, and the caller then writes nothing.
    const qsizetype j = i + step;
    if (j < 0 || j >= ids.size())
        return std::nullopt;
    // The two ids trade places, so a step of 2 for A turns A B C D into C B A D.
    ids.swapItemsAt(i, j);
    return ids;
}

} // namespace

QCoro::Task<> OrganizationModel::toggleFavorite(Channel channel)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    // Read after the turn is granted: a second quick toggle sees the first one's result and
    // reverts it.
    Preference preference = channelPreference(channel);
    if (preference.isFavorite) {
        preference.isFavorite = false;
        preference.favoriteOrder = 0;
    } else {
        preference.isFavorite = true;
        // The count of favourites shown becomes the new order value, so with three of them it is
        // 3.
        preference.favoriteOrder = m_favorites.size();
    }
    co_await storePreference(std::move(preference), true);
}

QCoro::Task<> OrganizationModel::moveFavorites(QList<int> sources, int destination)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    // The offsets refer to m_favorites, the list behind the favourite rows.
    co_await writeFavoriteOrder(moveRows(channelIDs(m_favorites), sources, destination));
}

QCoro::Task<> OrganizationModel::moveFavorite(Channel channel, int step)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    std::optional<QStringList> ids = swappedWithNeighbour(channelIDs(m_favorites), channel.id, step);
    if (ids)
        co_await writeFavoriteOrder(std::move(*ids));
}

QCoro::Task<> OrganizationModel::dropFavorite(QString dragged, QString target)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    const QStringList ids = channelIDs(m_favorites);
    const std::optional<Drop> drop = dropMove(ids, dragged, target);
    if (!drop)
        co_return;
    // A drop is a move with one source, so both share moveRows().
    QStringList moved = moveRows(ids, QList<int>(1, drop->source), drop->destination);
    co_await writeFavoriteOrder(std::move(moved));
}

QCoro::Task<> OrganizationModel::writeFavoriteOrder(QStringList ids)
{
    QPointer<OrganizationModel> self(this);
    const std::shared_ptr<OrganizationRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        // The store takes the whole order in one call, unlike the order of channels and groups,
        // which is saved entry by entry.
        co_await repository->reorderFavorites(std::move(ids), m_profile.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->report(reorderFailedMessage(), failure);
    else
        ++self->m_localChanges;
    // Either way the favourites show what the store holds afterwards.
    co_await self->reload();
}

QCoro::Task<> OrganizationModel::dropChannel(QString dragged, QString target, QList<Channel> channels)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    // The saved positions are applied first, so the drop counts in the user's order and not in the
    // order passed in.
    const QStringList ids = channelIDs(orderedChannels(channels));
    const std::optional<Drop> drop = dropMove(ids, dragged, target);
    if (!drop)
        co_return;
    QStringList moved = moveRows(ids, QList<int>(1, drop->source), drop->destination);
    co_await writeChannelOrder(std::move(moved));
}

QCoro::Task<> OrganizationModel::moveChannels(QList<Channel> channels, QList<int> sources, int destination)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    co_await writeChannelOrder(moveRows(channelIDs(orderedChannels(channels)), sources, destination));
}

QCoro::Task<> OrganizationModel::saveChannelOrder(QStringList ids)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    co_await writeChannelOrder(std::move(ids));
}

QCoro::Task<> OrganizationModel::writeChannelOrder(QStringList ids)
{
    QPointer<OrganizationModel> self(this);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Looked up again after every save: another change may have landed meanwhile.
        Preference preference = self->preferenceAt(PreferenceKey::channel(ids[i]));
        // An entry already in its place is not saved: with A B C at 0, 1 and 2, the order A C B
        // costs two saves. An unset position differs from 0, so a first entry without one is
        // saved.
        if (preference.sortIndex == i)
            continue;
        preference.sortIndex = i;
        // A failed save is reported by storePreference() and the loop goes on, so later entries
        // still get their positions.
        co_await self->storePreference(std::move(preference), false);
        // Each save is a suspension after which the model may be gone, so the pointer is tested
        // before the loop goes on.
        if (!self)
            co_return;
    }
    self->raiseRevision();
}

QCoro::Task<> OrganizationModel::moveGroups(
    GroupArea area, QList<ChannelGroup> groups, QList<int> sources, int destination)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    // Sources and destination refer to the order after the saved positions are applied, not to the
    // order of the groups passed in.
    co_await writeGroupOrder(moveRows(groupNames(orderedGroups(groups, area)), sources, destination), area);
}

QCoro::Task<> OrganizationModel::moveGroup(QString name, GroupArea area, QList<ChannelGroup> groups, int step)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    QStringList names = groupNames(orderedGroups(groups, area));
    const qsizetype i = names.indexOf(name);
    if (i < 0)
        co_return;
    const qsizetype j = i + step;
    if (j < 0 || j >= names.size())
        co_return;
    // Unlike a swap this shifts the groups between: A moved by 2 in A B C gives B C A.
    names.move(i, j);
    co_await writeGroupOrder(std::move(names), area);
}

QCoro::Task<> OrganizationModel::saveGroupOrder(QStringList names, GroupArea area)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    co_await writeGroupOrder(std::move(names), area);
}

QCoro::Task<> OrganizationModel::writeGroupOrder(QStringList names, GroupArea area)
{
    QPointer<OrganizationModel> self(this);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The key includes the area, so a group of the same name in another area keeps its
        // position.
        Preference preference = self->groupPreference(names[i], area);
        if (preference.sortIndex == i)
            continue;
        preference.sortIndex = i;
        co_await self->storePreference(std::move(preference), false);
        if (!self)
            co_return;
    }
    // Raised once for the whole order, even when no entry had to be saved.
    self->raiseRevision();
}

QCoro::Task<> OrganizationModel::resetGroupOrder(GroupArea area, QList<ChannelGroup> groups)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    QPointer<OrganizationModel> self(this);
    for (const ChannelGroup &group : std::as_const(groups)) {
        const auto found = self->m_preferences.constFind(PreferenceKey::group(area, group.name));
        if (found == self->m_preferences.constEnd() || !found->sortIndex)
            continue;
        // Copied, because storePreference() changes the hash and the iterator would not survive
        // that.
        Preference preference = *found;
        // An own name and the hidden flag are kept, because just the position is cleared.
        preference.sortIndex.reset();
        co_await self->storePreference(std::move(preference), false);
        if (!self)
            co_return;
    }
    self->raiseRevision();
}

QCoro::Task<> OrganizationModel::setChannelHidden(bool hidden, Channel channel)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    Preference preference = channelPreference(channel);
    preference.isHidden = hidden;
    // The rebuild is needed because the channel enters or leaves the hidden list and has to be
    // looked up for it.
    co_await storePreference(std::move(preference), true);
}

QCoro::Task<> OrganizationModel::setGroupHidden(bool hidden, QString name, GroupArea area)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    Preference preference = groupPreference(name, area);
    preference.isHidden = hidden;
    // The rebuild resolves no group, but it raises the revision for those who show them.
    co_await storePreference(std::move(preference), true);
}

QCoro::Task<> OrganizationModel::unhide(QString key)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    // Working by key needs no lookup, so a channel the catalog does not know can be shown again
    // too.
    const auto found = m_preferences.constFind(key);
    if (found == m_preferences.constEnd())
        co_return;
    Preference preference = *found;
    preference.isHidden = false;
    co_await storePreference(std::move(preference), true);
}

QCoro::Task<> OrganizationModel::renameChannel(Channel channel, std::optional<QString> name)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    Preference preference = channelPreference(channel);
    // A blank name clears the own one and the provider's name shows again.
    preference.customName = trimmedName(name);
    co_await storePreference(std::move(preference), true);
}

QCoro::Task<> OrganizationModel::renameGroup(QString groupName, GroupArea area, std::optional<QString> name)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    Preference preference = groupPreference(groupName, area);
    preference.customName = trimmedName(name);
    co_await storePreference(std::move(preference), true);
}

// The caller's copy may be older than the edits that ran while this one waited, so changes are
// made to the folder held now. The copy serves when no folder has its id.
ChannelFolder OrganizationModel::currentFolder(const ChannelFolder &folder) const
{
    for (const ChannelFolder &held : m_folders) {
        if (held.id == folder.id)
            return held;
    }
    return folder;
}

QCoro::Task<> OrganizationModel::createFolder(QString name, std::optional<Channel> channel)
{
    // A blank name ends the edit before it asks for a turn.
    const std::optional<QString> trimmed = trimmedName(name);
    if (!trimmed)
        co_return;
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    ChannelFolder folder { QUuid::createUuid(), *trimmed, {} };
    if (channel)
        folder.channelIDs.append(channel->id);
    co_await writeFolder(std::move(folder));
}

QCoro::Task<> OrganizationModel::renameFolder(ChannelFolder folder, QString name)
{
    const std::optional<QString> trimmed = trimmedName(name);
    if (!trimmed)
        co_return;
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    // Starting from the held folder keeps channels that were added after the caller took its copy.
    ChannelFolder renamed = currentFolder(folder);
    renamed.name = *trimmed;
    co_await writeFolder(std::move(renamed));
}

QCoro::Task<> OrganizationModel::deleteFolder(ChannelFolder folder)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    QPointer<OrganizationModel> self(this);
    const std::shared_ptr<OrganizationRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        co_await repository->deleteFolder(folder.id, m_profile.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->report(folderDeleteFailedMessage(), failure);
    else
        ++self->m_localChanges;
    // The reload belongs to the task, so FolderChannelList emits deleted() after it; when the
    // deletion fails, the folders are still read anew from the store.
    co_await self->reload();
}

QCoro::Task<> OrganizationModel::addToFolder(Channel channel, ChannelFolder folder)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    ChannelFolder filled = currentFolder(folder);
    // Adding a channel the folder already has saves nothing.
    if (filled.channelIDs.contains(channel.id))
        co_return;
    filled.channelIDs.append(channel.id);
    co_await writeFolder(std::move(filled));
}

QCoro::Task<> OrganizationModel::removeFromFolder(Channel channel, ChannelFolder folder)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    ChannelFolder emptied = currentFolder(folder);
    emptied.channelIDs.removeAll(channel.id);
    co_await writeFolder(std::move(emptied));
}

QCoro::Task<> OrganizationModel::moveFolderChannel(Channel channel, ChannelFolder folder, int step)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    ChannelFolder moved = currentFolder(folder);
    // The step counts among the ids stored in the folder, known to the catalog or not.
    std::optional<QStringList> ids = swappedWithNeighbour(moved.channelIDs, channel.id, step);
    if (!ids)
        co_return;
    moved.channelIDs = std::move(*ids);
    co_await writeFolder(std::move(moved));
}

QCoro::Task<> OrganizationModel::dropFolderChannel(QString dragged, QString target, ChannelFolder folder)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    ChannelFolder moved = currentFolder(folder);
    const std::optional<Drop> drop = dropMove(moved.channelIDs, dragged, target);
    if (!drop)
        co_return;
    moved.channelIDs = moveRows(moved.channelIDs, QList<int>(1, drop->source), drop->destination);
    co_await writeFolder(std::move(moved));
}

QCoro::Task<> OrganizationModel::saveFolder(ChannelFolder folder)
{
    if (!co_await turn())
        co_return;
    TurnHolder holder(this, &OrganizationModel::endTurn);
    // The folder is written as given, without taking over fields of the held one.
    co_await writeFolder(std::move(folder));
}

QCoro::Task<> OrganizationModel::writeFolder(ChannelFolder folder)
{
    QPointer<OrganizationModel> self(this);
    const std::shared_ptr<OrganizationRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        // The folder is not moved into the call, because m_folders needs it below.
        co_await repository->saveFolder(folder, m_profile.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failed save leaves m_folders unchanged.
    if (failure) {
        self->report(folderSaveFailedMessage(), failure);
        co_return;
    }
    ++self->m_localChanges;
    // The store keeps a known folder in its place and puts a new one last; so does the list.
    auto held = std::find_if(self->m_folders.begin(), self->m_folders.end(),
        [&](const ChannelFolder &existing) { return existing.id == folder.id; });
    if (held != self->m_folders.end())
        *held = std::move(folder);
    else
        self->m_folders.append(std::move(folder));
    Q_EMIT self->foldersChanged();
    // The folder's ids may be new, and their channels still have to be looked up.
    co_await self->rebuild();
}

void OrganizationModel::showRows()
{
    // Favourites and hidden channels share this: the shown name as title, the channel's group
    // below it.
    const auto channelRows = [this](const QList<Channel> &channels) {
        QList<RowList::Row> rows;
        rows.reserve(channels.size());
        for (const Channel &channel : channels) {
            RowList::Row row;
            row.id = channel.id;
            row.title = displayName(channel);
            row.subtitle = channel.groupName;
            row.image = channel.logoURL ? channel.logoURL->text() : QString();
            rows.append(std::move(row));
        }
        return rows;
    };
    m_favoriteRows->setRows(channelRows(m_favorites));
    m_hiddenChannelRows->setRows(channelRows(m_hiddenChannels));

    QList<RowList::Row> folders;
    folders.reserve(m_folders.size());
    for (const ChannelFolder &folder : std::as_const(m_folders)) {
        RowList::Row row;
        // heldFolder() turns this text back into the id when an edit names the folder.
        row.id = Text::uuidString(folder.id);
        row.title = folder.name;
        // Counts the stored ids, including those the catalog does not know.
        row.extra = { int(folder.channelIDs.size()) };
        folders.append(std::move(row));
    }
    m_folderRows->setRows(std::move(folders));
}

OrganizationModel::EditKind OrganizationModel::pendingEditKind() const
{
    if (!m_pendingEdit)
        return EditKind::none;
    // A new kind needs a case here, in pendingEditText() and in savePendingEdit().
    switch (m_pendingEdit->kind()) {
    case PendingEdit::Kind::renameChannel:
        return EditKind::renameChannel;
    case PendingEdit::Kind::renameGroup:
        return EditKind::renameGroup;
    case PendingEdit::Kind::newFolder:
        return EditKind::newFolder;
    case PendingEdit::Kind::renameFolder:
        return EditKind::renameFolder;
    }
    return EditKind::none;
}

QString OrganizationModel::pendingEditText() const
{
    if (!m_pendingEdit)
        return QString();
    switch (m_pendingEdit->kind()) {
    case PendingEdit::Kind::renameChannel:
        // The text starts as the name shown, which is the own name if there is one.
        return m_pendingEdit->channel() ? displayName(*m_pendingEdit->channel()) : QString();
    case PendingEdit::Kind::renameGroup:
        return groupName(m_pendingEdit->groupName(), m_pendingEdit->area());
    case PendingEdit::Kind::newFolder:
        return QString();
    case PendingEdit::Kind::renameFolder:
        return m_pendingEdit->folder() ? m_pendingEdit->folder()->name : QString();
    }
    return QString();
}

QString OrganizationModel::pendingEditTitle() const
{
    if (!m_pendingEdit)
        return QString();
    return m_pendingEdit->kind() == PendingEdit::Kind::newFolder ? QStringLiteral("Neuer Ordner")
                                                                 : QStringLiteral("Umbenennen");
}

bool OrganizationModel::pendingEditAllowsEmpty() const
{
    if (!m_pendingEdit)
        return false;
    const PendingEdit::Kind kind = m_pendingEdit->kind();
    // Renaming a channel or group to nothing brings back the provider's name; a folder has no
    // other name to fall back on.
    return kind == PendingEdit::Kind::renameChannel || kind == PendingEdit::Kind::renameGroup;
}

bool OrganizationModel::acceptsName(const QString &text, bool allowsEmpty)
{
    if (allowsEmpty)
        return true;
    // An empty text and one of just spaces and tabs are refused.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c != u' ' && c != u'\t'; });
}

QList<ChannelGroup> OrganizationModel::groupsNamed(const QStringList &names)
{
    QList<ChannelGroup> groups;
    groups.reserve(names.size());
    for (const QString &name : names) {
        ChannelGroup group;
        // The name is enough here, because positions and keys are found by it; the channel count
        // stays at its default.
        group.name = name;
        groups.append(std::move(group));
    }
    return groups;
}

QList<Channel> OrganizationModel::channelsWithIDs(const QStringList &ids)
{
    QList<Channel> channels;
    channels.reserve(ids.size());
    for (const QString &id : ids) {
        Channel channel;
        // Moves and drops read nothing but the id of these channels.
        channel.id = id;
        channels.append(std::move(channel));
    }
    return channels;
}

std::optional<ChannelFolder> OrganizationModel::heldFolder(const QString &folderID) const
{
    // Text that is no UUID finds no folder, and the callers then do nothing.
    const std::optional<QUuid> id = Text::uuidFromString(folderID);
    if (!id)
        return std::nullopt;
    for (const ChannelFolder &folder : m_folders) {
        if (folder.id == *id)
            return folder;
    }
    return std::nullopt;
}

QStringList OrganizationModel::orderedGroupNames(GroupArea::Value area, const QStringList &groupNames) const
{
    QStringList names;
    for (const ChannelGroup &group : orderedGroups(groupsNamed(groupNames), area))
        names.append(group.name);
    return names;
}

bool OrganizationModel::hasCustomGroupOrderOf(GroupArea::Value area, const QStringList &groupNames) const
{
    return hasCustomGroupOrder(area, groupsNamed(groupNames));
}

bool OrganizationModel::isHidden(const QString &channelID) const
{
    // An id without a saved preference answers with the defaults.
    return preferenceAt(PreferenceKey::channel(channelID)).isHidden;
}

bool OrganizationModel::isFavorite(const QString &channelID) const
{
    return preferenceAt(PreferenceKey::channel(channelID)).isFavorite;
}

QCoro::Task<> OrganizationModel::editChannel(ChannelEdit edit, QString channelID, ChannelEditArguments arguments)
{
    const QPointer<OrganizationModel> self(this);
    QStringList ids;
    ids.append(channelID);
    // The lookup takes no turn. The edit awaited below asks for its own, so this coroutine must
    // not hold one.
    const QList<Channel> found = co_await resolveChannels(ids);
    // An id the catalog does not know ends here, whichever edit was asked for.
    if (!self || found.isEmpty())
        co_return;
    // The reference stays valid across the awaits because found lives in the coroutine.
    const Channel &channel = found.first();
    // Edits that concern no folder leave the id empty and do not read this.
    const std::optional<ChannelFolder> folder = self->heldFolder(arguments.folderID);
    switch (edit) {
    case ChannelEdit::toggleFavorite:
        co_await self->toggleFavorite(channel);
        break;
    case ChannelEdit::moveFavorite:
        co_await self->moveFavorite(channel, arguments.step);
        break;
    case ChannelEdit::hide:
    case ChannelEdit::show:
        // Both kinds share one edit and differ in the flag.
        co_await self->setChannelHidden(edit == ChannelEdit::hide, channel);
        break;
    case ChannelEdit::rename:
        co_await self->renameChannel(channel, arguments.text);
        break;
    case ChannelEdit::createFolder:
        co_await self->createFolder(arguments.text, channel);
        break;
    case ChannelEdit::addToFolder:
        if (folder)
            co_await self->addToFolder(channel, *folder);
        break;
    case ChannelEdit::removeFromFolder:
        if (folder)
            co_await self->removeFromFolder(channel, *folder);
        break;
    case ChannelEdit::moveInFolder:
        if (folder)
            co_await self->moveFolderChannel(channel, *folder, arguments.step);
        break;
    case ChannelEdit::editName:
        // Nothing is saved yet: this sets the pending edit, and savePendingEdit() does the rest.
        self->setPendingEdit(PendingEdit::renameChannel(channel));
        break;
    case ChannelEdit::newFolder:
        self->setPendingEdit(PendingEdit::newFolder(channel));
        break;
    }
}

void OrganizationModel::reloadNow()
{
    launch(reload());
}

void OrganizationModel::toggleFavorite(const QString &channelID)
{
    launch(editChannel(ChannelEdit::toggleFavorite, channelID, {}));
}

void OrganizationModel::moveFavorite(const QString &channelID, int step)
{
    // The braces hold text, step and folder id, in this order.
    launch(editChannel(ChannelEdit::moveFavorite, channelID, { QString(), step, QString() }));
}

void OrganizationModel::moveFavoriteRows(const QList<int> &sources, int destination)
{
    launch(moveFavorites(sources, destination));
}

void OrganizationModel::setChannelHidden(bool hidden, const QString &channelID)
{
    launch(editChannel(hidden ? ChannelEdit::hide : ChannelEdit::show, channelID, {}));
}

void OrganizationModel::unhideKey(const QString &key)
{
    launch(unhide(key));
}

void OrganizationModel::renameChannel(const QString &channelID, const QString &name)
{
    launch(editChannel(ChannelEdit::rename, channelID, { name, 0, QString() }));
}

void OrganizationModel::setGroupHiddenByName(bool hidden, const QString &name, GroupArea::Value area)
{
    launch(setGroupHidden(hidden, name, area));
}

void OrganizationModel::renameGroupByName(const QString &groupName, GroupArea::Value area, const QString &name)
{
    launch(renameGroup(groupName, area, name));
}

void OrganizationModel::moveGroupByName(
    const QString &name, GroupArea::Value area, const QStringList &groupNames, int step)
{
    // The names need not be in the saved order, since moveGroup() applies the positions itself.
    launch(moveGroup(name, area, groupsNamed(groupNames), step));
}

void OrganizationModel::moveGroupRows(
    GroupArea::Value area, const QStringList &groupNames, const QList<int> &sources, int destination)
{
    launch(moveGroups(area, groupsNamed(groupNames), sources, destination));
}

void OrganizationModel::resetGroupOrderOf(GroupArea::Value area, const QStringList &groupNames)
{
    launch(resetGroupOrder(area, groupsNamed(groupNames)));
}

void OrganizationModel::createFolder(const QString &name, const QString &channelID)
{
    // No id means a folder without a channel. With an id the catalog does not know, editChannel()
    // stops and no folder is made.
    if (channelID.isEmpty())
        launch(createFolder(name, std::optional<Channel>()));
    else
        launch(editChannel(ChannelEdit::createFolder, channelID, { name, 0, QString() }));
}

void OrganizationModel::renameFolder(const QString &folderID, const QString &name)
{
    if (const std::optional<ChannelFolder> folder = heldFolder(folderID))
        launch(renameFolder(*folder, name));
}

void OrganizationModel::deleteFolder(const QString &folderID)
{
    if (const std::optional<ChannelFolder> folder = heldFolder(folderID))
        launch(deleteFolder(*folder));
}

void OrganizationModel::addToFolder(const QString &channelID, const QString &folderID)
{
    launch(editChannel(ChannelEdit::addToFolder, channelID, { QString(), 0, folderID }));
}

void OrganizationModel::removeFromFolder(const QString &channelID, const QString &folderID)
{
    launch(editChannel(ChannelEdit::removeFromFolder, channelID, { QString(), 0, folderID }));
}

void OrganizationModel::moveFolderChannel(const QString &channelID, const QString &folderID, int step)
{
    launch(editChannel(ChannelEdit::moveInFolder, channelID, { QString(), step, folderID }));
}

void OrganizationModel::moveChannelRows(const QStringList &channelIDs, const QList<int> &sources, int destination)
{
    launch(moveChannels(channelsWithIDs(channelIDs), sources, destination));
}

void OrganizationModel::dropChannelOnto(const QString &dragged, const QString &target, const QStringList &channelIDs)
{
    launch(dropChannel(dragged, target, channelsWithIDs(channelIDs)));
}

void OrganizationModel::dropFavoriteOnto(const QString &dragged, const QString &target)
{
    launch(dropFavorite(dragged, target));
}

void OrganizationModel::dropFolderChannelOnto(const QString &dragged, const QString &target, const QString &folderID)
{
    if (const std::optional<ChannelFolder> folder = heldFolder(folderID))
        launch(dropFolderChannel(dragged, target, *folder));
}

void OrganizationModel::editChannelName(const QString &channelID)
{
    launch(editChannel(ChannelEdit::editName, channelID, {}));
}

void OrganizationModel::editGroupName(GroupArea::Value area, const QString &groupName)
{
    // A group needs no lookup, so its edit is pending at once, whereas a channel has to be found
    // in the catalog first.
    setPendingEdit(PendingEdit::renameGroup(area, groupName));
}

void OrganizationModel::startNewFolder(const QString &channelID)
{
    if (channelID.isEmpty())
        setPendingEdit(PendingEdit::newFolder());
    else
        launch(editChannel(ChannelEdit::newFolder, channelID, {}));
}

void OrganizationModel::editFolderName(const QString &folderID)
{
    // The pending edit gets a copy of the folder; saving later applies the name to the folder held
    // by then.
    if (const std::optional<ChannelFolder> folder = heldFolder(folderID))
        setPendingEdit(PendingEdit::renameFolder(*folder));
}

void OrganizationModel::savePendingEdit(const QString &text)
{
    if (!m_pendingEdit)
        return;
    // The sheet closes before the work runs, which uses the edit as the sheet showed it.
    const PendingEdit edit = *m_pendingEdit;
    // Clearing the member would destroy the edit, hence the copy above.
    setPendingEdit(std::nullopt);
    switch (edit.kind()) {
    case PendingEdit::Kind::renameChannel:
        if (edit.channel())
            launch(renameChannel(*edit.channel(), text));
        break;
    case PendingEdit::Kind::renameGroup:
        // A blank text here removes the group's own name.
        launch(renameGroup(edit.groupName(), edit.area(), text));
        break;
    case PendingEdit::Kind::newFolder:
        // The channel from which the folder was started, if there was one, becomes its first
        // entry.
        launch(createFolder(text, edit.channel()));
        break;
    case PendingEdit::Kind::renameFolder:
        if (edit.folder())
            launch(renameFolder(*edit.folder(), text));
        break;
    }
}

void OrganizationModel::dismissPendingEdit()
{
    // Nothing has been saved for this edit so far, so dropping it is enough.
    setPendingEdit(std::nullopt);
}
