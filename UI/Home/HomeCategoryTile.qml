pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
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

    // The symbol follows the provider's name of the group, as on the Live tab's tiles.
    CategoryTileText {
        id: symbolText

        groupName: tile.groupName
        isLocked: tile.isLocked
    }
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

        Rectangle {
            anchors.fill: parent
            radius: 12
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: Qt.rgba(42 / 255, 44 / 255, 44 / 255, 1)
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(26 / 255, 27 / 255, 29 / 255, 1)
                }
            }
        }

        Icon {
            objectName: "categorySymbol"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 10
            width: 45
            height: 45
            symbol: symbolText.symbol
            color: Qt.rgba(253 / 255, 253 / 255, 252 / 255, 0.14)
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            spacing: 2

            Text {
                width: parent.width
                text: tile.name
                textFormat: Text.PlainText
                font: Theme.headline
                color: "#FDFDFC"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Text {
                text: tile.channelCount + " Sender"
                font: Theme.small
                color: "#FDFDFC"
                opacity: 0.85
            }
        }
    }
}
