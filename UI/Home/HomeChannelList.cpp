/*
 * Turns home page channels and their guide data into list rows. setEntries builds rows and
 * channels from the same entries in one pass, so position n in both is the same channel; ids()
 * reads its answer from those channels.
 */
#include "UI/Home/HomeChannelList.h"

#include "UI/Shared/TimeFormatting.h"

HomeChannelList::HomeChannelList(QObject *parent)
    : RowList({ "number", "hasProgramme", "programmeTitle", "programmeStart", "programmeStop", "hasNext", "nextTitle",
                  "nextTime" },
        parent)
{ }

RowList::Row HomeChannelList::row(const Entry &entry, const QTimeZone &zone)
{
    Row row;
    row.id = entry.channel.id;
    row.title = entry.displayName;
    row.subtitle = entry.channel.groupName;
    row.image = entry.channel.logoURL ? entry.channel.logoURL->text() : QString();
    const std::optional<EPGProgramme> now = entry.nowNext ? entry.nowNext->now : std::nullopt;
    const std::optional<EPGProgramme> next = entry.nowNext ? entry.nowNext->next : std::nullopt;
    // The values match the role names given in the constructor by position, so both lists must
    // change together. Without a programme the texts are empty and the times 0.
    row.extra = {
        entry.channel.number.value_or(0),
        now.has_value(),
        now ? now->title : QString(),
        now ? now->start.secondsSince1970 : 0.0,
        now ? now->stop.secondsSince1970 : 0.0,
        next.has_value(),
        next ? next->title : QString(),
        next ? formatClockTime(next->start, zone) : QString(),
    };
    return row;
}

void HomeChannelList::setEntries(const QList<Entry> &entries, const QTimeZone &zone)
{
    QList<Row> rows;
    QList<Channel> channels;
    for (const Entry &entry : entries) {
        rows.append(row(entry, zone));
        channels.append(entry.channel);
    }
    const QStringList shownIDs = ids();
    // Stored before setRows, so whatever reacts to the new rows already reads the matching ids.
    // New guide data for unchanged channels emits no idsChanged.
    m_channels = channels;
    setRows(std::move(rows));
    if (ids() != shownIDs)
        Q_EMIT idsChanged();
}

QStringList HomeChannelList::ids() const
{
    QStringList ids;
    for (const Channel &channel : m_channels)
        ids.append(channel.id);
    return ids;
}
