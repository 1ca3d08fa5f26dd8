#include "UI/Guide/GuideViewModel.h"

#include <cmath>

QString GuideViewModel::channelsFailedMessage()
{
    return tr("Die Sender dieser Gruppe konnten nicht geladen werden.");
}

QString GuideViewModel::programmesFailedMessage()
{
    return tr("Der Programmführer konnte nicht gelesen werden.");
}

Instant GuideViewModel::windowStartFor(Instant instant)
{
    return Instant(std::floor(instant.secondsSince1970 / 1800) * 1800 - 1800);
}

GuideViewModel::GuideViewModel(std::shared_ptr<LiveGuideSource> live, std::shared_ptr<Clock> clock,
    GroupFilter isAllowed, ChannelFilter isVisible, QObject *parent)
    : ScreenModel(parent)
    , m_live(std::move(live))
    , m_clock(std::move(clock))
    , m_isAllowed(std::move(isAllowed))
    , m_isVisible(std::move(isVisible))
    , m_windowStart(windowStartFor(m_clock->now()))
    , m_channelRows(new RowList({ QByteArrayLiteral("number") }, this))
{ }

GuideViewModel::~GuideViewModel() = default;

QList<ChannelGroup> GuideViewModel::allowedGroups() const
{
    QList<ChannelGroup> allowed;
    for (const ChannelGroup &group : m_live->groups()) {
        if (m_isAllowed(group))
            allowed.append(group);
    }
    return allowed;
}

QList<EPGProgramme> GuideViewModel::programmesFor(const Channel &channel) const
{
    if (!channel.epgChannelID)
        return {};
    return m_programmes.value(*channel.epgChannelID);
}

QStringList GuideViewModel::allowedGroupNames() const
{
    QStringList names;
    for (const ChannelGroup &group : allowedGroups())
        names.append(group.name);
    return names;
}

const Channel *GuideViewModel::findChannel(const QString &channelID) const
{
    for (const Channel &channel : m_channels) {
        if (channel.id == channelID)
            return &channel;
    }
    return nullptr;
}

void GuideViewModel::reload()
{
    launch(load());
}

void GuideViewModel::selectGroup(const QString &name)
{
    for (const ChannelGroup &group : allowedGroups()) {
        if (group.name == name) {
            launch(select(group));
            return;
        }
    }
}

void GuideViewModel::shiftWindow(int hours)
{
    launch(shift(hours));
}

void GuideViewModel::showNow()
{
    launch(jumpToNow());
}

QVariantList GuideViewModel::channelProgrammes(const QString &channelID) const
{
    QVariantList list;
    const Channel *channel = findChannel(channelID);
    if (!channel)
        return list;
    for (const EPGProgramme &programme : programmesFor(*channel)) {
        list.append(QVariantMap { { QStringLiteral("title"), programme.title },
            { QStringLiteral("subtitle"), programme.subtitle.value_or(QString()) },
            { QStringLiteral("start"), programme.start.secondsSince1970 },
            { QStringLiteral("stop"), programme.stop.secondsSince1970 },
            { QStringLiteral("canCatchUp"), m_live->canCatchUp(*channel, programme) } });
    }
    return list;
}

void GuideViewModel::playChannel(const QString &channelID)
{
    if (const Channel *channel = findChannel(channelID))
        m_live->play(*channel, m_channels);
}

void GuideViewModel::playCatchup(const QString &channelID, double startSeconds)
{
    const Channel *channel = findChannel(channelID);
    if (!channel)
        return;
    for (const EPGProgramme &programme : programmesFor(*channel)) {
        if (programme.start.secondsSince1970 == startSeconds) {
            launch(m_live->playCatchup(programme, *channel));
            return;
        }
    }
}

bool GuideViewModel::isStillListed(const ChannelGroup &group) const
{
    const QList<ChannelGroup> groups = m_live->groups();
    return std::any_of(
        groups.cbegin(), groups.cend(), [&](const ChannelGroup &listed) { return listed.name == group.name; });
}

QCoro::Task<> GuideViewModel::load()
{
    // A group the catalog dropped since it was chosen counts as not allowed, so that the grid
    // never stays on a group nobody can pick any more.
    if (!m_selectedGroup || !m_isAllowed(*m_selectedGroup) || !isStillListed(*m_selectedGroup)) {
        const QList<ChannelGroup> allowed = allowedGroups();
        setSelectedGroup(allowed.isEmpty() ? std::nullopt : std::optional(allowed.first()));
    }
    if (m_selectedGroup) {
        co_await loadChannels(*m_selectedGroup);
        co_return;
    }
    // Loads still running belong to a group that is gone.
    ++m_channelGeneration;
    ++m_programmeGeneration;
    setChannels({});
    setProgrammes({});
}

QCoro::Task<> GuideViewModel::select(ChannelGroup group)
{
    setSelectedGroup(group);
    co_await loadChannels(std::move(group));
}

QCoro::Task<> GuideViewModel::shift(int hours)
{
    setWindowStart(m_windowStart.addingSeconds(hours * 3600.0));
    co_await loadProgrammes();
}

QCoro::Task<> GuideViewModel::jumpToNow()
{
    setWindowStart(windowStartFor(m_clock->now()));
    co_await loadProgrammes();
}

QCoro::Task<> GuideViewModel::loadChannels(ChannelGroup group)
{
    const quint64 generation = ++m_channelGeneration;
    // Programmes still being read belong to the channels this load replaces.
    ++m_programmeGeneration;
    const std::shared_ptr<CatalogRepository> catalog = m_live->catalog();
    QPointer<GuideViewModel> self(this);
    QList<Channel> read;
    bool failed = false;
    try {
        read = co_await catalog->channelsInGroup(m_live->profileID(), group.name, kChannelLimit);
    } catch (...) {
        failed = true;
    }
    if (!self || generation != m_channelGeneration)
        co_return;
    if (failed) {
        setChannels({});
        setErrorMessage(channelsFailedMessage());
        co_return;
    }
    QList<Channel> visible;
    for (const Channel &channel : read) {
        if (m_isVisible(channel))
            visible.append(channel);
    }
    setChannels(visible);
    co_await loadProgrammes();
}

QCoro::Task<> GuideViewModel::loadProgrammes()
{
    const quint64 generation = ++m_programmeGeneration;
    EPGModel *epg = m_live->epg();
    QPointer<GuideViewModel> self(this);
    Programmes read;
    bool failed = false;
    try {
        read = co_await epg->programmes(m_channels, m_windowStart, windowEnd());
    } catch (...) {
        failed = true;
    }
    if (!self || generation != m_programmeGeneration)
        co_return;
    if (failed) {
        setErrorMessage(programmesFailedMessage());
        co_return;
    }
    setProgrammes(read);
    clearError();
}

void GuideViewModel::setSelectedGroup(const std::optional<ChannelGroup> &group)
{
    if (group == m_selectedGroup)
        return;
    m_selectedGroup = group;
    Q_EMIT selectedGroupChanged();
}

void GuideViewModel::setChannels(const QList<Channel> &channels)
{
    if (channels == m_channels)
        return;
    m_channels = channels;
    QList<RowList::Row> rows;
    for (const Channel &channel : channels) {
        RowList::Row row;
        row.id = channel.id;
        row.title = channel.name;
        row.image = channel.logoURL ? channel.logoURL->text() : QString();
        row.extra = { channel.number.value_or(0) };
        rows.append(row);
    }
    m_channelRows->setRows(rows);
    Q_EMIT channelsChanged();
}

void GuideViewModel::setProgrammes(const Programmes &programmes)
{
    if (programmes == m_programmes)
        return;
    m_programmes = programmes;
    Q_EMIT programmesChanged();
}

void GuideViewModel::setWindowStart(Instant start)
{
    if (start == m_windowStart)
        return;
    m_windowStart = start;
    Q_EMIT windowStartChanged();
}
