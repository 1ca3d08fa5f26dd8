/*
 * Holds the state of the guide grid: the chosen group, its visible channels, their programmes and
 * the start of the time window. User actions start coroutines that change the group or window
 * first, then read channels and programmes from the stores, and the setters at the end signal what
 * differs. Two generation counters make a load drop its answer once a newer one has started.
 * Queries from the view read only what is held at that moment, so during a load they can combine a
 * new window with old programmes.
 */
#include "UI/Guide/GuideViewModel.h"

#include "UI/Guide/GuideCellLayout.h"
#include "UI/Shared/TimeFormatting.h"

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
    // Rounds down to the half hour and steps back one more, so the instant lies 30 to just under
    // 60 minutes into the window: 38820 (10:47) becomes 37800 and then 36000 (10:00).
    return Instant(std::floor(instant.secondsSince1970 / 1800) * 1800 - 1800);
}

// The initial window start reads m_clock, so that member must be declared before m_windowStart.
// Nothing is loaded here; the channel list stays empty until a load is started.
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

// Asks the source and the filter anew on each call, so a changed permission or catalog takes
// effect without any cache to reset.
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

// The pointer leads into m_channels and is valid only until setChannels() replaces that list, so
// it must not be held across a co_await.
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
    // The name is looked up among the allowed groups only; an unknown or disallowed name leaves
    // the selection as it is. The coroutine takes the group by value because this temporary list
    // is gone while it still runs.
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

void GuideViewModel::setTimeZone(const QTimeZone &zone)
{
    if (zone == m_timeZone)
        return;
    m_timeZone = zone;
    Q_EMIT rulerLabelsChanged();
}

void GuideViewModel::setChannelNamer(ChannelNamer namer)
{
    // Existing rows keep their titles; the new namer is used the next time setChannels() builds
    // the rows.
    m_channelNamer = std::move(namer);
}

QStringList GuideViewModel::rulerLabels() const
{
    QStringList labels;
    // Six labels at 0, 30, 60, 90, 120 and 150 minutes cover the three-hour window; its end gets
    // no label.
    for (int slot = 0; slot < 6; ++slot)
        labels.append(formatClockTime(m_windowStart.addingSeconds(slot * 1800.0), m_timeZone));
    return labels;
}

// Joins the pure layout with the programme data. An unknown channel, one without a guide id and
// one without loaded programmes all give an empty row. The widths are full time spans, with no gap
// between cells taken off.
QList<GuideViewModel::RowCell> GuideViewModel::rowCells(const QString &channelID, double width, Instant now) const
{
    QList<RowCell> cells;
    const Channel *channel = findChannel(channelID);
    if (!channel || !channel->epgChannelID)
        return cells;
    const auto found = m_programmes.constFind(*channel->epgChannelID);
    if (found == m_programmes.cend())
        return cells;
    const QList<EPGProgramme> &programmes = *found;
    for (const GuideCellLayout::Cell &placed : GuideCellLayout::row(programmes, m_windowStart, width)) {
        // The layout leaves out programmes that are too narrow, so the programme must be found by
        // the stored index and not by counting cells.
        const EPGProgramme &programme = programmes[placed.index];
        RowCell cell;
        cell.index = placed.index;
        cell.x = placed.x;
        cell.width = placed.width;
        cell.title = programme.title;
        cell.start = programme.start.secondsSince1970;
        cell.stop = programme.stop.secondsSince1970;
        cell.airs = programme.isAiring(now);
        cell.canCatchUp = m_live->canCatchUp(*channel, programme);
        cells.append(std::move(cell));
    }
    return cells;
}

QVariantList GuideViewModel::cells(
    const QString &channelID, double width, double windowStartSeconds, int programmeRevision, double nowSeconds) const
{
    // Neither value enters the result, which uses the model's own window and programmes. A QML
    // binding that passes them is evaluated again when they change.
    Q_UNUSED(windowStartSeconds)
    Q_UNUSED(programmeRevision)
    QVariantList list;
    for (const RowCell &cell : rowCells(channelID, width, Instant(nowSeconds))) {
        list.append(QVariantMap { { QStringLiteral("index"), int(cell.index) }, { QStringLiteral("x"), cell.x },
            { QStringLiteral("width"), cell.width }, { QStringLiteral("title"), cell.title },
            { QStringLiteral("start"), cell.start }, { QStringLiteral("stop"), cell.stop },
            { QStringLiteral("airs"), cell.airs }, { QStringLiteral("canCatchUp"), cell.canCatchUp } });
    }
    return list;
}

double GuideViewModel::timelineWidth(double areaWidth, double labelWidth, double sidePadding)
{
    return GuideCellLayout::timelineWidth(areaWidth, labelWidth, sidePadding);
}

double GuideViewModel::nowLineFraction(double nowSeconds, double windowStartSeconds) const
{
    // A moment outside the window gives -1, which no real fraction can be. With a window start of
    // 36000, 38820 gives 2820 / 10800, about 0.26.
    return GuideCellLayout::nowFraction(Instant(nowSeconds), Instant(windowStartSeconds)).value_or(-1);
}

// Takes the maps that cells() returns and answers with a position in that list, not with the
// programme index stored in a map; -1 when the list is empty.
int GuideViewModel::cellAt(const QVariantList &cells, double x)
{
    QList<GuideCellLayout::Cell> placed;
    for (const QVariant &entry : cells) {
        const QVariantMap map = entry.toMap();
        GuideCellLayout::Cell cell;
        cell.x = map.value(QStringLiteral("x")).toDouble();
        cell.width = map.value(QStringLiteral("width")).toDouble();
        placed.append(cell);
    }
    return int(GuideCellLayout::cellAt(placed, x).value_or(-1));
}

// Programmes are identified by their start within a channel. The comparison is exact, so callers
// must pass back a start this model handed out, unrounded; if two programmes share a start, the
// first is found. The pointer is valid until setProgrammes() replaces the data.
const EPGProgramme *GuideViewModel::findProgramme(const Channel &channel, double startSeconds) const
{
    if (!channel.epgChannelID)
        return nullptr;
    const auto found = m_programmes.constFind(*channel.epgChannelID);
    if (found == m_programmes.cend())
        return nullptr;
    for (const EPGProgramme &programme : *found) {
        if (programme.start.secondsSince1970 == startSeconds)
            return &programme;
    }
    return nullptr;
}

QVariantMap GuideViewModel::programmeDetail(const QString &channelID, double startSeconds, double nowSeconds) const
{
    const Channel *channel = findChannel(channelID);
    const EPGProgramme *programme = channel ? findProgramme(*channel, startSeconds) : nullptr;
    // An unknown channel also leaves the programme null, so this one test guards both pointers
    // used below.
    if (!programme)
        return {};
    // The provider's name: the sheet says where the programme comes from, whatever the row shows.
    const QString timeLine = tr("%1 · %2 – %3")
                                 .arg(channel->name, formatClockTime(programme->start, m_timeZone),
                                     formatClockTime(programme->stop, m_timeZone));
    return { { QStringLiteral("title"), programme->title },
        { QStringLiteral("subtitle"), programme->subtitle.value_or(QString()) },
        { QStringLiteral("description"), programme->description.value_or(QString()) },
        { QStringLiteral("timeLine"), timeLine }, { QStringLiteral("airs"), programme->isAiring(Instant(nowSeconds)) },
        { QStringLiteral("canCatchUp"), m_live->canCatchUp(*channel, *programme) } };
}

QString GuideViewModel::channelIDAt(int row) const
{
    return row >= 0 && row < m_channels.size() ? m_channels[row].id : QString();
}

void GuideViewModel::playChannel(const QString &channelID)
{
    // The whole visible list goes along with the channel, in grid order.
    if (const Channel *channel = findChannel(channelID))
        m_live->play(*channel, m_channels);
}

void GuideViewModel::playCatchup(const QString &channelID, double startSeconds)
{
    const Channel *channel = findChannel(channelID);
    if (!channel)
        return;
    if (const EPGProgramme *programme = findProgramme(*channel, startSeconds))
        launch(m_live->playCatchup(*programme, *channel));
}

bool GuideViewModel::isStillListed(const ChannelGroup &group) const
{
    const QList<ChannelGroup> groups = m_live->groups();
    return std::any_of(
        groups.cbegin(), groups.cend(), [&](const ChannelGroup &listed) { return listed.name == group.name; });
}

// Keeps the chosen group while it is still valid, otherwise falls back to the first allowed one,
// and reads its channels again in both cases. Without any allowed group the grid is emptied.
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
    // Raising both counters makes answers still on their way fail their generation check, so they
    // cannot refill the grid emptied below.
    ++m_programmeGeneration;
    setChannels({});
    setProgrammes({});
}

// Does not check permission; selectGroup() has done that. Choosing the current group again sends
// no selection signal but still reloads its channels.
QCoro::Task<> GuideViewModel::select(ChannelGroup group)
{
    setSelectedGroup(group);
    co_await loadChannels(std::move(group));
}

QCoro::Task<> GuideViewModel::shift(int hours)
{
    // The window moves at once and the programmes follow when read. Negative hours go back, and
    // whole hours keep the start on its half-hour grid.
    setWindowStart(m_windowStart.addingSeconds(hours * 3600.0));
    co_await loadProgrammes();
}

QCoro::Task<> GuideViewModel::jumpToNow()
{
    // If the window is already there, no signal is sent, but the programmes are still read again.
    setWindowStart(windowStartFor(m_clock->now()));
    co_await loadProgrammes();
}

// Reads a group's channels, filters them and loads their programmes. After the await the model may
// be gone or a newer load may have begun, so no member is touched before both are checked.
QCoro::Task<> GuideViewModel::loadChannels(ChannelGroup group)
{
    const quint64 generation = ++m_channelGeneration;
    // Programmes still being read belong to the channels this load replaces.
    ++m_programmeGeneration;
    // This local pointer keeps the repository alive while the read is suspended, even if the model
    // is destroyed meanwhile.
    const std::shared_ptr<CatalogRepository> catalog = m_live->catalog();
    QPointer<GuideViewModel> self(this);
    QList<Channel> read;
    bool failed = false;
    try {
        read = co_await catalog->channelsInGroup(m_live->profileID(), group.name, kChannelLimit);
    } catch (...) {
        // The failure is only noted here and reported after the staleness check, so an outdated
        // load cannot show an error over a newer group.
        failed = true;
    }
    if (!self || generation != m_channelGeneration)
        co_return;
    if (failed) {
        // Programmes of the former group stay stored, but without channels no query can reach
        // them.
        setChannels({});
        setErrorMessage(channelsFailedMessage());
        co_return;
    }
    QList<Channel> visible;
    for (const Channel &channel : read) {
        if (m_isVisible(channel))
            visible.append(channel);
    }
    // The store reads the window while the view makes the new rows.
    QCoro::Task<> programmes = loadProgrammes(visible);
    setChannels(visible);
    // Awaited so that this load ends only when the programmes have been read too. No member is
    // used afterwards, since the model may be gone by then.
    co_await std::move(programmes);
}

QCoro::Task<> GuideViewModel::loadProgrammes()
{
    return loadProgrammes(m_channels);
}

// The channels come as a parameter because loadChannels() calls this before m_channels holds the
// new list.
QCoro::Task<> GuideViewModel::loadProgrammes(QList<Channel> channels)
{
    // After two quick shifts numbered 5 and 6, the answer to 5 finds the counter at 6 and is
    // dropped, even if it arrives last.
    const quint64 generation = ++m_programmeGeneration;
    EPGModel *epg = m_live->epg();
    QPointer<GuideViewModel> self(this);
    Programmes read;
    bool failed = false;
    try {
        // The window is read before the coroutine suspends, so a later move does not alter this
        // query.
        read = co_await epg->programmes(std::move(channels), m_windowStart, windowEnd());
    } catch (...) {
        failed = true;
    }
    if (!self || generation != m_programmeGeneration)
        co_return;
    if (failed) {
        // The old programmes stay in place, so after a failed shift, those reaching into the new
        // window are still drawn.
        setErrorMessage(programmesFailedMessage());
        co_return;
    }
    setProgrammes(read);
    // Only a completed read clears the message, including one left by an earlier failed channel
    // load.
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
    // The rows are made again even for the same channels: an own name may have changed, and the
    // list tells the view only of rows that differ.
    QList<RowList::Row> rows;
    for (const Channel &channel : channels) {
        RowList::Row row;
        row.id = channel.id;
        row.title = m_channelNamer ? m_channelNamer(channel) : channel.name;
        row.image = channel.logoURL ? channel.logoURL->text() : QString();
        row.extra = { channel.number.value_or(0) };
        rows.append(row);
    }
    // Delegates that the rows create look their channel up, so the channels come first.
    const bool changed = channels != m_channels;
    m_channels = channels;
    m_channelRows->setRows(rows);
    if (changed)
        Q_EMIT channelsChanged();
}

void GuideViewModel::setProgrammes(const Programmes &programmes)
{
    if (programmes == m_programmes)
        return;
    m_programmes = programmes;
    // The revision rises before the signal, so whoever reads it in response already sees the new
    // number. Equal programmes raise neither.
    ++m_programmeRevision;
    Q_EMIT programmesChanged();
}

void GuideViewModel::setWindowStart(Instant start)
{
    if (start == m_windowStart)
        return;
    m_windowStart = start;
    // The ruler labels are computed from the window start, so they change along with it.
    // Programmes are not reloaded here; shift() and jumpToNow() do that next.
    Q_EMIT windowStartChanged();
    Q_EMIT rulerLabelsChanged();
}
