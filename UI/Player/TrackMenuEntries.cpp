/*
 * Turns the track lists an engine reports into menu entries, and those into maps a QML view can
 * read. Both menu builders keep the order of the tracks they are given, and no state is held
 * between calls.
 */
#include "UI/Player/TrackMenuEntries.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

namespace TrackMenuEntries {

QString offTitle()
{
    return QCoreApplication::translate("TrackMenus", "Aus");
}

QList<Entry> audioMenu(const QList<MediaTrack> &tracks)
{
    if (tracks.size() < 2)
        return {};
    QList<Entry> entries;
    for (const MediaTrack &track : tracks)
        entries.append(Entry { track.id(), track.name(), track.isSelected() });
    return entries;
}

QList<Entry> subtitleMenu(const QList<MediaTrack> &tracks)
{
    QList<MediaTrack> kept;
    std::copy_if(tracks.cbegin(), tracks.cend(), std::back_inserter(kept),
        [](const MediaTrack &track) { return track.id() >= 0; });
    if (kept.isEmpty())
        return {};
    // Asked of the kept tracks only: with a selected entry of id -1 and an unselected track 3,
    // nothing kept is selected, so "Aus" is checked.
    const bool anySelected
        = std::any_of(kept.cbegin(), kept.cend(), [](const MediaTrack &track) { return track.isSelected(); });
    QList<Entry> entries { Entry { std::nullopt, offTitle(), !anySelected } };
    for (const MediaTrack &track : std::as_const(kept))
        entries.append(Entry { track.id(), track.name(), track.isSelected() });
    return entries;
}

QVariantList toVariant(const QList<Entry> &entries)
{
    QVariantList list;
    for (const Entry &entry : entries) {
        // The audio menu does not filter negative ids, so an id of -1 alone does not prove an
        // "Aus" entry; isOff does.
        list.append(QVariantMap {
            { QStringLiteral("trackID"), entry.trackID.value_or(-1) },
            { QStringLiteral("name"), entry.name },
            { QStringLiteral("isChecked"), entry.isChecked },
            { QStringLiteral("isOff"), !entry.trackID.has_value() },
        });
    }
    return list;
}

} // namespace TrackMenuEntries
