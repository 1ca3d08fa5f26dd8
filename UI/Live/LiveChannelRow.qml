pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Live

// A titled row of channel tiles: "Zuletzt gesehen", the favourites or a folder. The title shows
// even over an empty row.
FocusScope {
    id: section

    required property string title
    required property ChannelRowModel row
    required property ChannelTileStyle tileStyle
    property real now: 0
    property ContextMenu menu: null
    property bool reorderable: true
    readonly property alias strip: strip

    signal activated(string channelID)
    signal dropped(string draggedID, string targetID)

    function focusTile(): bool {
        return strip.focusTile();
    }

    // Summed here, not read from the column, which lays itself out only before the next frame:
    // the list places and counts its rows by this height the moment it makes them.
    implicitHeight: rowTitle.implicitHeight + column.spacing + strip.implicitHeight

    Column {
        id: column

        width: parent.width
        spacing: 12

        Text {
            id: rowTitle

            objectName: "rowTitle"
            x: 48
            width: parent.width - 96
            text: section.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            elide: Text.ElideRight
        }

        ChannelStrip {
            id: strip

            width: parent.width
            height: implicitHeight
            focus: true
            row: section.row
            tileStyle: section.tileStyle
            now: section.now
            menu: section.menu
            reorderable: section.reorderable
            onActivated: channelID => section.activated(channelID)
            onDropped: (draggedID, targetID) => section.dropped(draggedID, targetID)
        }
    }
}
