pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Live
import QtQuick.Templates as T
import Ondivo.Organization
import Ondivo.Player
import Ondivo.Theme

// The channels of the zapping queue at the right edge of the player, the playing one marked and
// scrolled into the middle when the list opens. Choosing a channel plays it in the same queue
// and closes the list. The header carries the track menus of the live engine.
FocusScope {
    id: panel

    required property LiveTVViewModel model
    property OrganizationModel organization: null

    signal close()

    width: 480

    // At once, without animation; with nothing playing the list stays where it is.
    function centrePlaying() {
        const row = panel.model.queue.indexOf(panel.model.nowPlayingID);
        if (row < 0)
            return;
        list.currentIndex = row;
        list.positionViewAtIndex(row, ListView.Center);
    }

    Component.onCompleted: panel.centrePlaying()
    onVisibleChanged: if (visible) panel.centrePlaying()

    PlayerGlass {
        radius: 20
    }

    PlayerTransport {
        id: tracks
        engine: panel.model.engine
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 24
        height: Math.max(title.implicitHeight, menus.implicitHeight)

        Text {
            id: title
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Sender")
            font: Theme.headline
            color: "white"
        }

        TrackMenus {
            id: menus
            objectName: "listMenus"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            transport: tracks
        }
    }

    ListView {
        id: list
        objectName: "channelList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        clip: true
        focus: true
        spacing: 8
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        model: panel.model.queue

        T.ScrollIndicator.vertical: T.ScrollIndicator {
            id: indicator
            contentItem: Rectangle {
                implicitWidth: 3
                radius: 1.5
                color: Qt.rgba(1, 1, 1, 0.5)
                opacity: indicator.active ? 1 : 0.4
            }
        }

        delegate: T.ItemDelegate {
            id: row

            required property string rowID
            required property string title
            required property int number
            required property int index

            objectName: "channelRow-" + rowID
            width: ListView.view.width
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8
            hoverEnabled: true
            implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
            Accessible.name: row.title

            onClicked: {
                panel.model.playFromQueue(row.rowID);
                panel.close();
            }
            Keys.onReturnPressed: row.clicked()
            Keys.onEnterPressed: row.clicked()

            contentItem: ChannelRowLabel {
                number: row.number
                name: panel.organization ? panel.organization.channelName(row.rowID, row.title) : row.title
                isPlaying: row.rowID === panel.model.nowPlayingID
            }

            background: Rectangle {
                radius: 10
                color: "white"
                opacity: row.down ? 0.2 : (row.hovered || row.activeFocus ? 0.12 : 0)
            }
        }
    }
}
