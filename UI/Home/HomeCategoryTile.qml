pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shared
import Ondivo.Live

// A live group in the "Kategorien" row: a dark gradient card with the group's shown name and its
// channel count, a large faint symbol in the corner, the lock while the PIN keeps it closed. A
// locked tile asks for the PIN instead of opening the group.
ArtworkButtonStyle {
    id: tile

    property string groupName: ""
    property string name: ""
    property int channelCount: 0
    property bool isLocked: false
    property ContextMenu menu: null

    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: tile.name + ", " + tile.channelCount + " Sender"

    Keys.onMenuPressed: tile.openMenuBelow()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            tile.openMenuBelow();
            event.accepted = true;
        }
    }

    function openMenuBelow() {
        if (tile.menu)
            tile.menu.openBelow(tile);
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            if (tile.menu)
                tile.menu.openAt(tile, eventPoint.position.x, eventPoint.position.y);
        }
    }

    ArtworkFocus {
        width: 170
        height: 100
        cornerRadius: 12
        isFocused: tile.activeFocus

        // The Live tab's look of a group tile.
        CategoryTile {
            anchors.fill: parent
            groupName: tile.groupName
            title: tile.name
            channelCount: tile.channelCount
            isLocked: tile.isLocked
        }
    }
}
