/*
 * Turns the chosen source or the search text into the picker's rows and message. The setters and
 * appear() go through reload() to load(), which asks fetch() for channels and keeps the answer in
 * m_loaded. From there showChannels() derives the visible rows, using the hidden channels, the
 * locked groups and the running slots, and it runs again when one of these reports a change.
 * Before appear() the setters start no load, because m_appeared is still false.
 */
#include "UI/Multiview/MultiviewPickerModel.h"

#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/SettlingScope.h"

#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

const QString kFavoritesKey = QStringLiteral("favorites");
const QString kRecentKey = QStringLiteral("recent");

} // namespace

QString MultiviewPickerModel::Source::key() const
{
    switch (kind) {
    case Kind::favorites:
        return kFavoritesKey;
    case Kind::recent:
        return kRecentKey;
    case Kind::group:
        break;
    }
    // The count is part of the identity: a group that changed size is another source.
    return QStringLiteral("group:%1:%2").arg(group.channelCount).arg(group.name);
}

QSizeF MultiviewPickerModel::sheetSize(QSizeF window)
{
    if (window.isEmpty())
        return { 980, 720 };
    // A window of 800 × 600 gives 720 × 448; one of 1200 × 900 would give 1120 × 748 and is held
    // at 980 × 720.
    return { std::clamp(window.width() - 80, 320.0, 980.0), std::clamp(window.height() - 152, 280.0, 720.0) };
}

int MultiviewPickerModel::columnCount(double width, double minimum)
{
    constexpr double spacing = 24;
    if (minimum <= 0)
        return 1;
    // n columns need n * minimum + (n - 1) * spacing, so one extra spacing on both sides makes
    // this a plain division. Width 980 and minimum 200 give 1004 / 224 = 4.48, so 4 columns; a row
    // narrower than one cell still gets 1.
    return std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
}

MultiviewPickerModel::MultiviewPickerModel(QObject *parent)
    : QObject(parent)
    , m_clock(Clock::system())
    , m_channelRows(new RowList({ QByteArrayLiteral("running") }, this))
{ }

MultiviewPickerModel::~MultiviewPickerModel()
{
    // A search still waiting out its pause ends here, not on a turn of the event loop that may
    // never come.
    SettlingScope settling;
    if (m_task)
        m_task->cancel();
}

void MultiviewPickerModel::setMultiview(MultiviewModel *model)
{
    if (model == m_multiview)
        return;
    // Without this the former model's signals would keep refreshing the picker. The pointer is
    // already null if that model was destroyed.
    if (m_multiview)
        disconnect(m_multiview, nullptr, this, nullptr);
    m_multiview = model;
    if (model) {
        connect(model, &MultiviewModel::slotsChanged, this, &MultiviewPickerModel::showChannels);
        connect(model, &MultiviewModel::replacingSlotIDChanged, this, &MultiviewPickerModel::titleChanged);
    }
    Q_EMIT inputsChanged();
    Q_EMIT titleChanged();
    showChannels();
}

void MultiviewPickerModel::setLive(LiveTVViewModel *model)
{
    if (model == m_live)
        return;
    if (m_live)
        disconnect(m_live, nullptr, this, nullptr);
    m_live = model;
    if (model) {
        connect(model, &LiveTVViewModel::groupsChanged, this, &MultiviewPickerModel::sourcesChanged);
        connect(model, &LiveTVViewModel::lastChannelChanged, this, &MultiviewPickerModel::sourcesChanged);
    }
    Q_EMIT inputsChanged();
    Q_EMIT sourcesChanged();
}

void MultiviewPickerModel::setOrganization(OrganizationModel *model)
{
    if (model == m_organization)
        return;
    if (m_organization)
        disconnect(m_organization, nullptr, this, nullptr);
    m_organization = model;
    if (model) {
        connect(model, &OrganizationModel::revisionChanged, this, [this] {
            Q_EMIT sourcesChanged();
            showChannels();
            // Filtering can only take channels away from the last answer; a changed favourites
            // list has to be fetched again.
            if (m_appeared)
                reload();
        });
    }
    Q_EMIT inputsChanged();
    Q_EMIT sourcesChanged();
    showChannels();
}

void MultiviewPickerModel::setParental(ParentalControl *model)
{
    if (model == m_parental)
        return;
    if (m_parental)
        disconnect(m_parental, nullptr, this, nullptr);
    m_parental = model;
    if (model) {
        connect(model, &ParentalControl::revisionChanged, this, [this] {
            Q_EMIT sourcesChanged();
            showChannels();
        });
    }
    Q_EMIT inputsChanged();
    Q_EMIT sourcesChanged();
    showChannels();
}

void MultiviewPickerModel::setViewClock(ViewClock *clock)
{
    if (clock == m_viewClock)
        return;
    m_viewClock = clock;
    // Applies from the next search on; a pause already running stays on the clock it started with.
    m_clock = clock ? clock->clock() : Clock::system();
    Q_EMIT inputsChanged();
}

bool MultiviewPickerModel::isAllowed(const Channel &channel) const
{
    if (m_organization && m_organization->isHidden(channel))
        return false;
    return !m_parental || !m_parental->isLocked(GroupArea::live, channel.groupName);
}

QList<ChannelGroup> MultiviewPickerModel::allowedGroups() const
{
    if (!m_live)
        return {};
    QList<ChannelGroup> groups
        = m_organization ? m_organization->visibleGroups(m_live->groups(), GroupArea::live) : m_live->groups();
    if (m_parental) {
        // Locks are matched against the group's own name, not the display name that sources()
        // shows.
        groups.removeIf(
            [this](const ChannelGroup &group) { return m_parental->isLocked(GroupArea::live, group.name); });
    }
    return groups;
}

QList<MultiviewPickerModel::Source> MultiviewPickerModel::sourceList() const
{
    // The order matters: appear() selects the first entry, so favourites come before the last
    // channel and that before the groups.
    QList<Source> list;
    if (m_organization) {
        const QList<Channel> &favorites = m_organization->favorites();
        if (std::any_of(favorites.begin(), favorites.end(), [this](const Channel &c) { return isAllowed(c); }))
            list << Source { Source::Kind::favorites, {} };
    }
    if (m_live && m_live->lastChannel() && isAllowed(*m_live->lastChannel()))
        list << Source { Source::Kind::recent, {} };
    for (const ChannelGroup &group : allowedGroups())
        list << Source { Source::Kind::group, group };
    return list;
}

QVariantList MultiviewPickerModel::sources() const
{
    QVariantList list;
    for (const Source &source : sourceList()) {
        QString title;
        switch (source.kind) {
        case Source::Kind::favorites:
            title = tr("Favoriten");
            break;
        case Source::Kind::recent:
            title = tr("Zuletzt gesehen");
            break;
        case Source::Kind::group:
            // Only the title follows the organization's naming. The key keeps the group's own
            // name, so a renamed group stays selected.
            title = m_organization ? m_organization->groupName(source.group.name, GroupArea::live) : source.group.name;
            break;
        }
        list << QVariantMap { { QStringLiteral("key"), source.key() }, { QStringLiteral("title"), title } };
    }
    return list;
}

void MultiviewPickerModel::setSourceKey(const QString &key)
{
    for (const Source &source : sourceList()) {
        if (source.key() != key)
            continue;
        // Choosing the current source again neither signals nor reloads.
        if (m_source == source)
            return;
        m_source = source;
        Q_EMIT sourceKeyChanged();
        if (m_appeared)
            reload();
        return;
    }
}

void MultiviewPickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    if (m_appeared)
        reload();
    // The wording for an empty result depends on m_query, and during the search pause load() may
    // not have changed any flag that would refresh it.
    showChannels();
}

QString MultiviewPickerModel::title() const
{
    return m_multiview && m_multiview->replacingSlotID() ? tr("Sender ersetzen") : tr("Sender hinzufügen");
}

QString MultiviewPickerModel::message() const
{
    return m_message;
}

void MultiviewPickerModel::appear()
{
    m_appeared = true;
    // A source chosen before the sheet shows is kept. If the list is empty, m_source stays unset
    // and fetch() answers with no channels.
    if (!m_source) {
        const QList<Source> list = sourceList();
        if (!list.isEmpty()) {
            m_source = list.first();
            Q_EMIT sourceKeyChanged();
        }
    }
    reload();
}

void MultiviewPickerModel::pick(const QString &channelID)
{
    if (m_multiview)
        m_multiview->pickChannel(channelID);
}

void MultiviewPickerModel::cancel()
{
    if (m_multiview)
        m_multiview->setPickingChannel(false);
}

// Two guards keep loads apart: cancelling the token ends a search still in its pause, and the
// raised generation makes load() discard an answer that arrives late. The new CancellationSource
// is needed because the old one stays cancelled.
void MultiviewPickerModel::reload()
{
    if (m_task)
        m_task->cancel();
    m_task.emplace();
    load(QPointer<MultiviewPickerModel>(this), ++m_generation, m_task->token());
}

// Static and given a QPointer because the picker may be destroyed while the coroutine is
// suspended; self has to be checked after every co_await before it is used.
QCoro::Task<> MultiviewPickerModel::load(
    QPointer<MultiviewPickerModel> self, quint64 generation, CancellationToken token)
{
    self->setFailed(false);
    const QString query = self->m_query;
    if (!query.isEmpty()) {
        try {
            co_await self->m_clock->sleep(kSearchDelay, token);
        } catch (...) {
            // This load has not touched the loading flag yet, so there is nothing to reset.
            co_return;
        }
        if (!self || token.isCancelled())
            co_return;
    }
    self->setLoading(true);
    try {
        QList<Channel> channels = co_await self->fetch(self->m_source, query);
        if (!self || self->m_generation != generation)
            co_return;
        // The channels go in before the loading flag drops; the other way round, showChannels()
        // could briefly report an empty selection although an answer is there.
        self->setLoaded(std::move(channels));
        self->setLoading(false);
    } catch (const CancelledError &) {
        // Cancellation is not shown as a failure. An overtaken load leaves the flag alone, since
        // it now belongs to the newer load.
        if (self && self->m_generation == generation)
            self->setLoading(false);
    } catch (...) {
        if (self && self->m_generation == generation) {
            // Set before loading ends, so that the message does not pass through the one for an
            // empty result.
            self->setFailed(true);
            self->setLoading(false);
        }
    }
}

QCoro::Task<QList<Channel>> MultiviewPickerModel::fetch(std::optional<Source> source, QString query)
{
    if (!query.isEmpty()) {
        if (!m_live)
            co_return QList<Channel>();
        // A search ignores the selected source. The limit applies before showChannels() filters,
        // so 60 hits with 10 of them hidden leave 50 rows.
        co_return co_await m_live->search(query, kSearchLimit);
    }
    if (!source)
        co_return QList<Channel>();
    switch (source->kind) {
    case Source::Kind::favorites: {
        QList<Channel> favorites = m_organization ? m_organization->favorites() : QList<Channel>();
        favorites.removeIf([this](const Channel &channel) { return !isAllowed(channel); });
        co_return favorites;
    }
    case Source::Kind::recent:
        if (m_live && m_live->lastChannel())
            co_return QList<Channel> { *m_live->lastChannel() };
        co_return QList<Channel>();
    case Source::Kind::group:
        break;
    }
    if (!m_live)
        co_return QList<Channel>();
    // The local shared pointer keeps the catalog alive while the query is suspended, even if the
    // live model goes away.
    std::shared_ptr<CatalogRepository> catalog = m_live->catalog();
    co_return co_await catalog->channelsInGroup(m_live->profile().id, source->group.name, kGroupLimit);
}

void MultiviewPickerModel::setLoaded(QList<Channel> channels)
{
    m_loaded = std::move(channels);
    showChannels();
}

void MultiviewPickerModel::showChannels()
{
    QSet<QString> running;
    if (m_multiview) {
        for (const MultiviewModel::Slot &slot : m_multiview->slotList())
            running.insert(slot.channel.id);
    }
    // Filters a copy and leaves m_loaded whole, so the next change of hiding or locks starts from
    // the full answer again.
    QList<Channel> shown = m_organization ? m_organization->visibleChannels(m_loaded) : m_loaded;
    if (m_parental) {
        shown.removeIf(
            [this](const Channel &channel) { return m_parental->isLocked(GroupArea::live, channel.groupName); });
    }
    QList<RowList::Row> rows;
    rows.reserve(shown.size());
    for (const Channel &channel : shown) {
        RowList::Row row;
        row.id = channel.id;
        row.title = m_organization ? m_organization->displayName(channel) : channel.name;
        row.image = channel.logoURL ? channel.logoURL->text() : QString();
        // The position matches the single role name, running, given to the RowList in the
        // constructor.
        row.extra = { running.contains(channel.id) };
        rows << row;
    }
    m_channelRows->setRows(std::move(rows));

    QString message;
    // A failure takes precedence over an empty result, and an empty list stays without a message
    // while a load is running.
    if (m_failed)
        message = tr("Die Sender konnten nicht geladen werden.");
    else if (shown.isEmpty() && !m_isLoading)
        message = m_query.isEmpty() ? tr("Keine Sender in dieser Auswahl.") : tr("Kein Sender gefunden.");
    if (message != m_message) {
        m_message = message;
        Q_EMIT messageChanged();
    }
}

void MultiviewPickerModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
    // The message depends on this flag, so the end of a load without channels has to refresh it.
    showChannels();
}

void MultiviewPickerModel::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    Q_EMIT failedChanged();
    showChannels();
}
