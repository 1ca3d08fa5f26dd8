pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Live

// One live group in the channel list: its header (the shown name and the provider's channel
// count, with the group menu), then its tiles, read by the row's model while the row is on
// screen. A locked group shows the locked row instead, whose button asks for the PIN.
FocusScope {
    id: group

    required property string title
    required property string groupName
    required property var channelCount
    required property ChannelRowModel row
    required property ChannelTileStyle tileStyle
    property real now: 0
    property ContextMenu menu: null
    property GroupContextMenu groupMenu: null

    signal activated(string channelID)
    signal dropped(string draggedID, string targetID)
    signal unlockRequested

    function focusTile(): bool {
        if (group.row.isLocked) {
            locked.forceActiveFocus(Qt.TabFocusReason);
            return true;
        }
        if (strip.focusTile())
            return true;
        header.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }

    // Summed here, not read from the column, which lays itself out only before the next frame:
    // the list places and counts its rows by this height the moment it makes them.
    // Neither reads `visible`, which stays false until the list has placed the row in the scene.
    implicitHeight: group.row.isLocked ? locked.implicitHeight : name.implicitHeight + column.spacing
        + (group.row.loadFailed ? failedText.implicitHeight : strip.implicitHeight)

    LockedGroupRow {
        id: locked

        objectName: "lockedRow"
        width: parent.width
        visible: group.row.isLocked
        name: group.groupName
        onUnlock: group.unlockRequested()
    }

    Column {
        id: column

        visible: !group.row.isLocked
        width: parent.width
        spacing: 12

        Item {
            id: header

            objectName: "groupHeader"
            x: 48
            width: Math.min(parent.width - 96, headerRow.implicitWidth)
            height: name.implicitHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.Heading
            Accessible.name: group.title

            function openMenu() {
                if (!group.groupMenu)
                    return;
                group.groupMenu.groupName = group.groupName;
                group.groupMenu.openBelow(header);
            }

            Keys.onMenuPressed: header.openMenu()
            Keys.onPressed: event => {
                if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                    header.openMenu();
                    event.accepted = true;
                }
            }

            Row {
                id: headerRow

                spacing: Theme.layout.spacingSmall

                Text {
                    id: name

                    objectName: "groupTitle"
                    text: group.title
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: Theme.ink
                }

                Text {
                    objectName: "groupCount"
                    anchors.baseline: name.baseline
                    text: qsTr("%1").arg(Number(group.channelCount))
                    textFormat: Text.PlainText
                    font: Theme.small
                    color: Theme.inkSecondary
                }
            }

            FocusLift {
                anchors.fill: parent
                radius: 6
                isActive: header.activeFocus
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: eventPoint => {
                    if (!group.groupMenu)
                        return;
                    group.groupMenu.groupName = group.groupName;
                    group.groupMenu.openAt(header, eventPoint.position.x, eventPoint.position.y);
                }
            }
        }

        Text {
            id: failedText

            objectName: "loadFailed"
            visible: group.row.loadFailed
            x: 48
            width: parent.width - 96
            text: qsTr("Die Sender dieser Gruppe konnten nicht geladen werden.")
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
        }

        ChannelStrip {
            id: strip

            visible: !group.row.loadFailed
            width: parent.width
            height: group.row.loadFailed ? 0 : implicitHeight
            row: group.row
            tileStyle: group.tileStyle
            now: group.now
            menu: group.menu
            onActivated: channelID => group.activated(channelID)
            onDropped: (draggedID, targetID) => group.dropped(draggedID, targetID)
        }
    }
}
