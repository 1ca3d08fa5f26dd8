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
    : QObject(parent)
    , m_live(std::move(live))
    , m_clock(std::move(clock))
    , m_isAllowed(std::move(isAllowed))
    , m_isVisible(std::move(isVisible))
    , m_windowStart(windowStartFor(m_clock->now()))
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
    setErrorMessage(std::nullopt);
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

void GuideViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}
