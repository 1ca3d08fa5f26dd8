#pragma once

#include <QMetaType>
#include <QString>

// One entry of libvlc's audio or subtitle track list, exactly as libvlc reports it: its index
// (-1 is libvlc's own "off" entry) and its name.
struct VLCTrack
{
    int index = -1;
    QString name;

    friend bool operator==(const VLCTrack &, const VLCTrack &) = default;
};

Q_DECLARE_METATYPE(VLCTrack)
