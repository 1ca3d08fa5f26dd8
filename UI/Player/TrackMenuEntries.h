#pragma once

#include "Player/Contract/MediaTrack.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The entries of the audio menu and the subtitle menu as the track lists give them. The audio
// menu exists only with two or more tracks; the subtitle menu leaves out the entries an engine
// lists for "off" (negative ids), exists only when a track remains, and starts with "Aus".
namespace TrackMenuEntries {

struct Entry
{
    // Absent for "Aus": choosing it switches subtitles off.
    std::optional<int> trackID;
    QString name;
    bool isChecked = false;

    friend bool operator==(const Entry &, const Entry &) = default;
};

QString offTitle();
QList<Entry> audioMenu(const QList<MediaTrack> &tracks);
QList<Entry> subtitleMenu(const QList<MediaTrack> &tracks);
// For views: maps of trackID (-1 for "Aus"), name, isChecked and isOff.
QVariantList toVariant(const QList<Entry> &entries);

} // namespace TrackMenuEntries
