#include "UI/Live/ChannelRowModel.h"

#include "Core/Records/GroupArea.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"

#include <exception>

ChannelRowModel::ChannelRowModel(QObject *parent)
    : QObject(parent)
    , m_channelRows(new RowList({ QByteArrayLiteral("number"), QByteArrayLiteral("groupName") }, this))
{ }

ChannelRowModel::~ChannelRowModel() = default;

void ChannelRowModel::setLive(LiveTVViewModel *live)
{
    if (m_live == live)
        return;
    m_live = live;
    connectSources();
}

void ChannelRowModel::setOrganization(OrganizationModel *organization)
{
    if (m_organization == organization)
        return;
    m_organization = organization;
    connectSources();
}

void ChannelRowModel::setParental(ParentalControl *parental)
{
    if (m_parental == parental)
        return;
    m_parental = parental;
    connectSources();
}

void ChannelRowModel::setGroupName(const QString &name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    Q_EMIT groupChanged();
    update();
}

void ChannelRowModel::setChannelCount(int count)
{
    if (m_channelCount == count)
        return;
    m_channelCount = count;
    Q_EMIT groupChanged();
    update();
}

void ChannelRowModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    update();
}

void ChannelRowModel::connectSources()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_live) {
        m_connections.append(connect(m_live, &LiveTVViewModel::catalogRevisionChanged, this, [this] { update(); }));
        if (EPGModel *epg = m_live->epg())
            m_connections.append(connect(epg, &EPGModel::revisionChanged, this, [this] { update(); }));
    }
    if (m_organization)
        m_connections.append(connect(m_organization, &OrganizationModel::revisionChanged, this, [this] { update(); }));
    if (m_parental)
        m_connections.append(connect(m_parental, &ParentalControl::revisionChanged, this, [this] { update(); }));
    Q_EMIT sourcesChanged();
    update();
}

std::optional<ChannelRowModel::LoadKey> ChannelRowModel::currentKey() const
{
    if (!m_live || !m_organization || !m_parental || m_groupName.isEmpty())
        return std::nullopt;
    LoadKey key;
    key.group = m_groupName;
    key.channelCount = m_channelCount;
    key.epgRevision = m_live->epg() ? m_live->epg()->revision() : 0;
    key.isLocked = m_parental->isLocked(GroupArea::live, m_groupName);
    key.organizationRevision = m_organization->revision();
    key.catalogRevision = m_live->catalogRevision();
    return key;
}

void ChannelRowModel::update()
{
    if (m_fixed) {
        if (!m_active || !m_requestsNowNext || !m_live || m_fixedChannels.isEmpty())
            return;
        QStringList ids;
        for (const Channel &channel : std::as_const(m_fixedChannels))
            ids.append(channel.id);
        if (m_askedNowNext == ids)
            return;
        m_askedNowNext = ids;
        QCoro::Task<> asking = askNowNext(QPointer<EPGModel>(m_live->epg()), m_fixedChannels);
        return;
    }
    const std::optional<LoadKey> key = currentKey();
    if (!key)
        return;
    setLocked(key->isLocked);
    if (!m_active || key == m_answeredKey || key == m_runningKey)
        return;
    m_runningKey = key;
    QCoro::Task<> loading = runLoad(QPointer<ChannelRowModel>(this), *key, ++m_generation);
}

QCoro::Task<> ChannelRowModel::runLoad(QPointer<ChannelRowModel> self, LoadKey key, quint64 generation)
{
    if (key.isLocked) {
        // What was read before stays for the moment the group opens again; nothing shows.
        self->m_runningKey.reset();
        self->m_answeredKey = key;
        self->showChannels({}, self->m_loadedIDs);
        co_return;
    }
    const std::shared_ptr<CatalogRepository> catalog = self->m_live->catalog();
    const QUuid profileID = self->m_live->profile().id;
    ++self->m_storeReads;
    QList<Channel> loaded;
    bool failed = false;
    try {
        loaded = co_await catalog->channelsInGroup(profileID, key.group, kLimit);
    } catch (...) {
        failed = true;
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->m_runningKey.reset();
    if (failed || !self->m_organization) {
        // Unanswered: the next showing or key change tries again. Nothing is logged.
        self->setLoadFailed(true);
        co_return;
    }
    self->m_answeredKey = key;
    const QList<Channel> shown = self->m_organization->visibleChannels(self->m_organization->orderedChannels(loaded));
    QStringList loadedIDs;
    loadedIDs.reserve(loaded.size());
    for (const Channel &channel : std::as_const(loaded))
        loadedIDs.append(channel.id);
    self->showChannels(shown, std::move(loadedIDs));
    self->setLoadFailed(false);
    if (EPGModel *epg = self->m_live ? self->m_live->epg() : nullptr)
        co_await epg->loadNowNext(shown);
}

QCoro::Task<> ChannelRowModel::askNowNext(QPointer<EPGModel> epg, QList<Channel> channels)
{
    if (epg)
        co_await epg->loadNowNext(std::move(channels));
}

void ChannelRowModel::setFixedChannels(const QList<Channel> &channels, bool requestsNowNext)
{
    m_fixed = true;
    m_requestsNowNext = requestsNowNext;
    m_fixedChannels = channels;
    QStringList ids;
    ids.reserve(channels.size());
    for (const Channel &channel : channels)
        ids.append(channel.id);
    showChannels(channels, ids);
    update();
}

void ChannelRowModel::showChannels(const QList<Channel> &shown, QStringList loaded)
{
    QList<RowList::Row> rows;
    QStringList ids;
    rows.reserve(shown.size());
    ids.reserve(shown.size());
    for (const Channel &channel : shown) {
        rows.append(tileRow(channel, m_organization));
        ids.append(channel.id);
    }
    m_channelRows->setRows(std::move(rows));
    if (ids == m_channelIDs && loaded == m_loadedIDs)
        return;
    m_channelIDs = std::move(ids);
    m_loadedIDs = std::move(loaded);
    Q_EMIT channelsChanged();
}

void ChannelRowModel::setLoadFailed(bool failed)
{
    if (m_loadFailed == failed)
        return;
    m_loadFailed = failed;
    Q_EMIT loadFailedChanged();
}

void ChannelRowModel::setLocked(bool locked)
{
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    Q_EMIT isLockedChanged();
}

QList<Channel> ChannelRowModel::allowedChannels(
    const QList<Channel> &channels, const OrganizationModel &organization, const ParentalControl &parental)
{
    QList<Channel> allowed;
    for (const Channel &channel : channels) {
        if (!organization.isHidden(channel) && !parental.isLocked(GroupArea::live, channel.groupName))
            allowed.append(channel);
    }
    return allowed;
}

RowList::Row ChannelRowModel::tileRow(const Channel &channel, const OrganizationModel *organization)
{
    RowList::Row row;
    row.id = channel.id;
    row.title = organization ? organization->displayName(channel) : channel.name;
    row.image = channel.logoURL ? channel.logoURL->text() : QString();
    row.extra = { int(channel.number.value_or(0)), channel.groupName };
    return row;
}
