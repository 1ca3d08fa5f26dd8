pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// A live channel in a grid or a row: its artwork (logo or initials, the progress of the
// programme on air), under it, when the style shows names, its number and name and the title on
// air. Activating it emits activated(). The caller passes what to show: the name to show (the
// user's own), the programme on air and "now" from the view clock; the tile loads nothing but its
// logo. Given a DragReorder it takes part in reordering its list; given a menu it opens it on a
// right click, the Menu key or Shift+F10.
ArtworkButtonStyle {
    id: tile

    property string channelID: ""
    property string name: ""
    // 0 for none.
    property int number: 0
    property string logoURL: ""
    property bool hasProgramme: false
    property string programmeTitle: ""
    // Seconds since 1970 in display time.
    property real programmeStart: 0
    property real programmeStop: 0
    property real now: 0
    property ChannelTileStyle style: ChannelTileStyle {}
    // The list's reordering rules; null where reordering makes no sense.
    property DragReorder reorder: null
    property ReorderAutoScroll autoScroll: null
    property ContextMenu menu: null

    readonly property alias texts: tileText
    readonly property alias dropTarget: reorderItem

    // The id of a channel dropped on this tile, and the move it makes in the list.
    signal channelDropped(string draggedID)
    signal channelMoved(int source, int destination)

    signal activated

    focusPolicy: Qt.TabFocus
    onClicked: tile.activated()

    Accessible.role: Accessible.Button
    Accessible.name: tileText.accessibleName
    Accessible.description: tileText.accessibleValue

    function openMenuBelow() {
        if (tile.menu)
            tile.menu.openBelow(tile);
    }

    Keys.onMenuPressed: tile.openMenuBelow()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            tile.openMenuBelow();
            event.accepted = true;
        }
    }

    ChannelTileText {
        id: tileText

        name: tile.name
        number: tile.number
        hasProgramme: tile.hasProgramme
        programmeTitle: tile.programmeTitle
        programmeStart: tile.programmeStart
        programmeStop: tile.programmeStop
        now: tile.now
    }

    Column {
        id: stack

        spacing: 10

        ChannelArtwork {
            id: artwork

            objectName: "artwork"
            width: tile.style.artworkWidth
            height: tile.style.artworkHeight
            logoURL: tile.logoURL
            name: tile.name
            progress: tileText.progress
            showsNameOnFocus: !tile.style.showsNames
            cornerRadius: 12
            isFocused: tile.activeFocus
        }

        Column {
            objectName: "captionBlock"
            visible: tile.style.showsNames
            width: tile.style.artworkWidth
            spacing: 2

            Text {
                objectName: "caption"
                width: parent.width
                text: tileText.caption
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                objectName: "detail"
                width: parent.width
                text: tileText.detail
                textFormat: Text.PlainText
                font: Theme.small
                color: Theme.inkSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            if (tile.menu)
                tile.menu.openAt(tile, eventPoint.position.x, eventPoint.position.y);
        }
    }

    ChannelReorder {
        id: reorderItem

        width: tile.style.artworkWidth
        height: stack.height
        pressArea: tile
        reorder: tile.reorder
        itemID: tile.channelID
        indicatorLength: tile.style.artworkHeight
        autoScroll: tile.autoScroll
        preview: previewComponent
        onDropped: draggedID => tile.channelDropped(draggedID)
        onMoved: (source, destination) => tile.channelMoved(source, destination)
    }

    // The picture under the pointer while dragging: the artwork without progress or caption, a
    // little transparent. Made only while a drag starts.
    Component {
        id: previewComponent

        Item {
            width: tile.style.artworkWidth
            height: tile.style.artworkHeight

            ChannelArtwork {
                anchors.fill: parent
                opacity: 0.9
                logoURL: tile.logoURL
                name: tile.name
                cornerRadius: 12
            }
        }
    }
}
