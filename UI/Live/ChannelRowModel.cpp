#include "UI/Live/ChannelRowModel.h"

#include "Core/Records/GroupArea.h"
#include "Core/Runtime/Text.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"

#include <exception>

namespace {

// The strings of a packed row: each as its UTF-8 bytes after their count, which takes one byte
// below 128 and seven bits more with each further byte.
void appendText(QByteArray &texts, QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    quint64 size = quint64(bytes.size());
    do {
        const char low = char(size & 0x7F);
        size >>= 7;
        texts.append(size ? char(low | 0x80) : low);
    } while (size);
    texts.append(bytes);
}

QString takeText(const QByteArray &texts, qsizetype &at)
{
    quint64 size = 0;
    for (int shift = 0; at < texts.size(); shift += 7) {
        const auto byte = quint8(texts[at++]);
        size |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    const QString text = Text::fromUtf8(texts.constData() + at, qsizetype(size));
    at += qsizetype(size);
    return text;
}

} // namespace

ChannelRowModel::ChannelRowModel(QObject *parent)
    : QObject(parent)
    , m_channelRows(new RowList({ QByteArrayLiteral("number"), QByteArrayLiteral("groupName"),
                                    QByteArrayLiteral("hasProgramme"), QByteArrayLiteral("programmeTitle"),
                                    QByteArrayLiteral("programmeStart"), QByteArrayLiteral("programmeStop") },
          this))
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
    if (m_active && m_packed)
        unpack();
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
        if (EPGModel *epg = m_live->epg()) {
            m_connections.append(connect(epg, &EPGModel::revisionChanged, this, [this] { update(); }));
            m_connections.append(connect(epg, &EPGModel::nowNextChanged, this, [this] {
                if (m_fixed)
                    showFixedChannels();
            }));
        }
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
    setRunningKey(key);
    QCoro::Task<> loading = runLoad(QPointer<ChannelRowModel>(this), *key, ++m_generation);
}

void ChannelRowModel::setRunningKey(const std::optional<LoadKey> &key)
{
    const bool wasReading = m_runningKey.has_value();
    m_runningKey = key;
    if (wasReading != m_runningKey.has_value())
        Q_EMIT isReadingChanged();
}

QCoro::Task<> ChannelRowModel::runLoad(QPointer<ChannelRowModel> self, LoadKey key, quint64 generation)
{
    if (key.isLocked) {
        // What was read before stays for the moment the group opens again; nothing shows.
        self->m_answeredKey = key;
        self->showChannels({}, self->m_loadedIDs);
        self->setRunningKey(std::nullopt);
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
    if (failed || !self->m_organization) {
        // Unanswered: the next showing or key change tries again. Nothing is logged.
        self->setLoadFailed(true);
        self->setRunningKey(std::nullopt);
        if (self->m_packsWhenAnswered && !self->m_active)
            self->pack();
        co_return;
    }
    const QList<Channel> shown = self->m_organization->visibleChannels(self->m_organization->orderedChannels(loaded));
    QStringList loadedIDs;
    loadedIDs.reserve(loaded.size());
    for (const Channel &channel : std::as_const(loaded))
        loadedIDs.append(channel.id);
    // The tiles come with their programmes, in one change of the list.
    std::optional<QHash<QString, NowNext>> pairs;
    if (EPGModel *epg = self->m_live ? self->m_live->epg() : nullptr) {
        pairs = co_await epg->fetchNowNext(shown);
        if (!self || self->m_generation != generation)
            co_return;
    }
    self->m_answeredKey = key;
    self->showChannels(shown, std::move(loadedIDs), pairs.value_or(QHash<QString, NowNext>()));
    self->setLoadFailed(false);
    // Ended only once the tiles are there: whoever waits for the read sees them.
    self->setRunningKey(std::nullopt);
    if (self->m_packsWhenAnswered && !self->m_active)
        self->pack();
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
    showFixedChannels();
    update();
}

void ChannelRowModel::showFixedChannels()
{
    QStringList ids;
    ids.reserve(m_fixedChannels.size());
    for (const Channel &channel : std::as_const(m_fixedChannels))
        ids.append(channel.id);
    const EPGModel *epg = m_live ? m_live->epg() : nullptr;
    showChannels(m_fixedChannels, ids, epg ? epg->nowNextMap() : QHash<QString, NowNext>());
}

void ChannelRowModel::showChannels(
    const QList<Channel> &shown, QStringList loaded, const QHash<QString, NowNext> &nowNext)
{
    QList<RowList::Row> rows;
    QStringList ids;
    rows.reserve(shown.size());
    ids.reserve(shown.size());
    for (const Channel &channel : shown) {
        std::optional<NowNext> pair;
        if (channel.epgChannelID) {
            const auto found = nowNext.constFind(*channel.epgChannelID);
            if (found != nowNext.cend())
                pair = *found;
        }
        rows.append(tileRow(channel, m_organization, pair));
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

RowList::Row ChannelRowModel::tileRow(
    const Channel &channel, const OrganizationModel *organization, const std::optional<NowNext> &nowNext)
{
    RowList::Row row;
    row.id = channel.id;
    row.title = organization ? organization->displayName(channel) : channel.name;
    row.image = channel.logoURL ? channel.logoURL->text() : QString();
    const std::optional<EPGProgramme> &now = nowNext ? nowNext->now : std::nullopt;
    row.extra = { int(channel.number.value_or(0)), channel.groupName, now.has_value(), now ? now->title : QString(),
        now ? now->start.secondsSince1970 : 0.0, now ? now->stop.secondsSince1970 : 0.0 };
    return row;
}

QStringList ChannelRowModel::channelIDs() const
{
    if (!m_packed)
        return m_channelIDs;
    QStringList ids;
    ids.reserve(m_packed->tiles.size());
    qsizetype at = 0;
    for (qsizetype index = 0; index < m_packed->tiles.size(); ++index) {
        ids.append(takeText(m_packed->texts, at));
        for (int skipped = 0; skipped < 3; ++skipped)
            takeText(m_packed->texts, at);
    }
    return ids;
}

QStringList ChannelRowModel::loadedIDs() const
{
    if (!m_packed)
        return m_loadedIDs;
    qsizetype at = 0;
    for (qsizetype field = 0; field < 4 * m_packed->tiles.size(); ++field)
        takeText(m_packed->texts, at);
    QStringList ids;
    ids.reserve(m_packed->loadedCount);
    for (qsizetype index = 0; index < m_packed->loadedCount; ++index)
        ids.append(takeText(m_packed->texts, at));
    return ids;
}

void ChannelRowModel::pack()
{
    if (m_fixed || m_active || m_packed || m_groupName.isEmpty())
        return;
    if (m_runningKey) {
        m_packsWhenAnswered = true;
        return;
    }
    m_packsWhenAnswered = false;
    Packed packed;
    const QList<RowList::Row> &rows = m_channelRows->rows();
    packed.tiles.reserve(rows.size());
    for (const RowList::Row &row : rows) {
        appendText(packed.texts, row.id);
        appendText(packed.texts, row.title);
        appendText(packed.texts, row.image);
        appendText(packed.texts, row.extra.value(3).toString());
        PackedTile tile;
        tile.number = row.extra.value(0).toInt();
        tile.hasProgramme = row.extra.value(2).toBool();
        tile.programmeStart = row.extra.value(4).toDouble();
        tile.programmeStop = row.extra.value(5).toDouble();
        packed.tiles.append(tile);
    }
    packed.loadedCount = m_loadedIDs.size();
    for (const QString &id : std::as_const(m_loadedIDs))
        appendText(packed.texts, id);
    packed.texts.squeeze();
    m_packed = std::move(packed);
    m_channelIDs = QStringList();
    m_loadedIDs = QStringList();
    m_channelRows->setRows({});
}

void ChannelRowModel::unpack()
{
    const Packed packed = std::move(*m_packed);
    m_packed.reset();
    QList<RowList::Row> rows;
    QStringList ids;
    rows.reserve(packed.tiles.size());
    ids.reserve(packed.tiles.size());
    qsizetype at = 0;
    for (const PackedTile &tile : packed.tiles) {
        RowList::Row row;
        row.id = takeText(packed.texts, at);
        row.title = takeText(packed.texts, at);
        row.image = takeText(packed.texts, at);
        row.extra = { tile.number, m_groupName, tile.hasProgramme, takeText(packed.texts, at), tile.programmeStart,
            tile.programmeStop };
        ids.append(row.id);
        rows.append(std::move(row));
    }
    QStringList loaded;
    loaded.reserve(packed.loadedCount);
    for (qsizetype index = 0; index < packed.loadedCount; ++index)
        loaded.append(takeText(packed.texts, at));
    m_channelIDs = std::move(ids);
    m_loadedIDs = std::move(loaded);
    m_channelRows->setRows(std::move(rows));
}
