/*
 * Builds the episode rows; the values in a row's extra must keep the order of the role names
 * passed in the constructor and of the Roles enum.
 */
#include "UI/Library/EpisodeList.h"

#include "UI/Library/VODFactLine.h"

EpisodeList::Row EpisodeList::episodeRow(const Episode &episode, bool watched, double fraction)
{
    Row row;
    row.id = QString::number(episode.id);
    row.title = episode.title;
    row.image = episode.imageURL ? episode.imageURL->text() : QString();
    row.fraction = fraction;
    row.watched = watched;
    // A duration of 0 is passed on as 0 but gets an empty running time.
    row.extra = {
        episode.episodeNumber,
        episode.plot.value_or(QString()),
        episode.durationSeconds ? QVariant(*episode.durationSeconds) : QVariant(),
        episode.durationSeconds && *episode.durationSeconds > 0 ? vodRunningTime(*episode.durationSeconds) : QString(),
    };
    return row;
}

EpisodeList::EpisodeList(QObject *parent)
    : RowList({ "episodeNumber", "plot", "duration", "runningTime" }, parent)
{ }
