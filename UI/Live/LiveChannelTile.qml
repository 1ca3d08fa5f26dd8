pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shared
import Ondivo.Guide

// A channel tile of the live screen, made from a row of a ChannelRowModel: its shown name,
// number and logo, and the programme on air from the guide model's now and next.
ChannelTile {
    id: tile

    required property string rowID
    required property string title
    required property string image
    required property int index
    required number

    property EPGModel epg: null

    // Read again whenever a pair of now and next changes.
    readonly property var onAir: tile.epg ? tile.programmeOf(tile.epg.nowNextRevision) : ({})

    function programmeOf(revision: int): var {
        return tile.epg.nowNextOf(tile.rowID);
    }

    objectName: "tile-" + rowID
    channelID: rowID
    name: title
    logoURL: image
    hasProgramme: tile.onAir.nowTitle !== undefined
    programmeTitle: tile.onAir.nowTitle ?? ""
    programmeStart: tile.onAir.nowStart ?? 0
    programmeStop: tile.onAir.nowStop ?? 0
}
