pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shared

// A channel tile of the live screen, made from a row of a ChannelRowModel: its shown name,
// number and logo, and the programme on air as the row holds it.
ChannelTile {
    id: tile

    required property string rowID
    required property string title
    required property string image
    required property int index
    required number
    required hasProgramme
    required programmeTitle
    required programmeStart
    required programmeStop

    objectName: "tile-" + rowID
    channelID: rowID
    name: title
    logoURL: image
}
