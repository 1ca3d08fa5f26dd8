pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Multiview
import Ondivo.Organization
import Ondivo.Player
import Ondivo.Shared
import Ondivo.Theme

// One running picture of the multiview: the picture, what its controller says, a capsule with the
// logo, the name and whether it has the sound, and a white border round the picture that has the
// sound while two or more run. A click gives it the sound; the context menu also replaces or
// removes it. It handles no keys of its own.
T.AbstractButton {
    id: tile

    required property MultiviewModel model
    required property string slotID
    required property string channelID
    required property string channelName
    required property string logoURL
    required property HybridPlaybackEngine engine
    required property PlaybackController playback
    property OrganizationModel organization: null
    property bool showsLabel: true
    property bool isFloating: false
    property bool showsAudioMarker: true

    required property bool hasSound
    // Rises with the organization's revision, so that an own name shows at once.
    property int nameRevision: 0
    readonly property string displayName: tile.organization
        ? (tile.nameRevision, tile.organization.channelName(tile.channelID, tile.channelName))
        : tile.channelName
    readonly property bool hasBorder: tile.hasSound && tile.model.slotCount >= 2
        && (tile.model.layoutCase !== MultiviewLayout.Pip || tile.isFloating)
    // Untyped: the compiled bindings fail to read the status as its value type.
    readonly property var status: tile.playback ? tile.playback.status : null
    readonly property int statusKind: tile.status ? tile.status.kind : PlaybackControllerStatus.Idle

    function replaceChannel() {
        tile.model.replacingSlotID = tile.slotID;
        tile.model.isPickingChannel = true;
    }

    function openMenu(x: real, y: real) {
        menu.openAt(tile, x, y);
    }

    focusPolicy: Qt.NoFocus
    Accessible.name: tile.hasSound ? qsTr("%1, Ton an").arg(tile.displayName) : qsTr("%1, stumm").arg(tile.displayName)
    Accessible.role: Accessible.Button

    // Only the primary button gives the picture the sound: the button's own click also comes
    // with the secondary one, which opens the menu (and in picture-in-picture would make the
    // picture the full one).
    Accessible.onPressAction: tile.model.selectAudio(tile.slotID)

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: tile.model.selectAudio(tile.slotID)
    }

    Connections {
        target: tile.organization
        function onRevisionChanged() {
            tile.nameRevision += 1;
        }
    }

    Timer {
        id: replaceLater
        interval: 0
        onTriggered: tile.replaceChannel()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => tile.openMenu(eventPoint.position.x, eventPoint.position.y)
    }

    Item {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: "black"
        }

        VideoOnlySurface {
            objectName: "picture"
            anchors.fill: parent
            engine: tile.engine
        }

        PlayerSpinner {
            objectName: "tileSpinner"
            anchors.centerIn: parent
            visible: tile.statusKind === PlaybackControllerStatus.Buffering
                || tile.statusKind === PlaybackControllerStatus.Reconnecting
        }

        Column {
            objectName: "tileFailure"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: tile.statusKind === PlaybackControllerStatus.Failed
            spacing: 8

            Text {
                width: parent.width
                text: tile.status ? tile.status.message : ""
                textFormat: Text.PlainText
                font: Theme.small
                color: "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }

            MultiviewPill {
                objectName: "tileRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Erneut versuchen")
                onClicked: tile.model.retrySlot(tile.slotID)
            }
        }

        Item {
            objectName: "nameCapsule"
            readonly property real outside: tile.isFloating ? 6 : 14

            x: outside
            y: parent.height - height - outside
            width: Math.min(capsuleRow.implicitWidth + 24, parent.width - 2 * outside)
            height: capsuleRow.implicitHeight + 14
            opacity: tile.showsLabel ? 1 : 0
            transformOrigin: Item.BottomLeft
            scale: tile.isFloating ? 0.85 : 1

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.55)
            }

            Row {
                id: capsuleRow
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                CachedImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 18
                    url: tile.logoURL
                    contentMode: CachedImage.ContentMode.fit
                    maxPixel: 120
                    interpolation: CachedImage.Interpolation.medium
                }

                Text {
                    objectName: "tileName"
                    anchors.verticalCenter: parent.verticalCenter
                    // Room for the margins, the logo and the sound symbol.
                    width: Math.min(implicitWidth, Math.max(0, tile.width - 130))
                    text: tile.displayName
                    textFormat: Text.PlainText
                    font: Theme.smallMedium
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    symbol: tile.hasSound ? "speaker.wave.2.fill" : "speaker.slash.fill"
                    color: "white"
                    opacity: tile.hasSound ? 1 : 0.7
                }
            }
        }
    }

    // The border of the picture with the sound; absent where it would mark nothing.
    Rectangle {
        objectName: "soundBorder"
        anchors.fill: parent
        visible: tile.hasBorder
        opacity: tile.showsAudioMarker ? 1 : 0
        radius: 8
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(1, 1, 1, 0.9)
    }

    ContextMenu {
        id: menu

        objectName: "tileMenu"

        ContextMenuItem {
            objectName: "menuSound"
            text: qsTr("Ton hier")
            symbol: "speaker.wave.2"
            onTriggered: tile.model.selectAudio(tile.slotID)
        }

        ContextMenuItem {
            objectName: "menuReplace"
            text: qsTr("Anderen Sender wählen …")
            symbol: "arrow.left.arrow.right"
            // The sheet opens once the menu has closed, so that the menu's closing leaves it be.
            onTriggered: replaceLater.start()
        }

        ContextMenuItem {
            objectName: "menuRemove"
            text: qsTr("Entfernen")
            symbol: "xmark"
            destructive: true
            onTriggered: tile.model.remove(tile.slotID)
        }
    }
}
