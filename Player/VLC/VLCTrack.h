#pragma once

#include <QMetaType>
#include <QString>

// One entry of libvlc's audio or subtitle track list, exactly as libvlc reports it: its index
// (-1 is libvlc's own "off" entry) and its name; beside it what the media says of the track: its
// language code and its title, either empty where the source gives none.
struct VLCTrack
{
    int index = -1;
    QString name;
    QString language = {};
    QString title = {};

    friend bool operator==(const VLCTrack &, const VLCTrack &) = default;
};

Q_DECLARE_METATYPE(VLCTrack)
