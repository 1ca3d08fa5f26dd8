import QtQuick
import Ondivo.Player
import Ondivo.Theme

// What the movie controller says when it is not simply playing: a large spinner while it
// buffers, the attempt while it reconnects, and the failure with a retry. Closing is the top
// bar's and the cover's, so the panels carry no close button.
Item {
    id: overlay

    // Untyped on purpose: typed, the compiled bindings of this module fail to read the value type.
    required property var status

    signal retry()

    readonly property bool buffering: status.kind === PlaybackControllerStatus.Buffering
    readonly property bool reconnecting: status.kind === PlaybackControllerStatus.Reconnecting
    readonly property bool failed: status.kind === PlaybackControllerStatus.Failed

    PlayerSpinner {
        objectName: "bufferingSpinner"
        anchors.centerIn: parent
        visible: overlay.buffering
        scale: 1.6
    }

    Item {
        objectName: "reconnectPanel"
        anchors.centerIn: parent
        visible: overlay.reconnecting
        width: reconnectColumn.implicitWidth + 48
        height: reconnectColumn.implicitHeight + 48

        PlayerGlass {
            radius: 12
        }

        Column {
            id: reconnectColumn
            anchors.centerIn: parent
            spacing: 12

            PlayerSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: overlay.reconnecting
            }

            Text {
                objectName: "reconnectText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Verbindung wird neu aufgebaut (Versuch %1)").arg(overlay.status.attempt)
                font: Theme.body
                color: "white"
            }
        }
    }

    Item {
        objectName: "failedPanel"
        anchors.centerIn: parent
        visible: overlay.failed
        width: failedColumn.width + 48
        height: failedColumn.implicitHeight + 48

        PlayerGlass {
            radius: 12
        }

        Column {
            id: failedColumn
            anchors.centerIn: parent
            width: Math.max(retryButton.implicitWidth,
                            Math.min(messageMetrics.advanceWidth + 2, overlay.width * 0.7))
            spacing: 16

            TextMetrics {
                id: messageMetrics
                font: Theme.body
                text: overlay.status.message
            }

            Text {
                objectName: "failedMessage"
                width: parent.width
                text: overlay.status.message
                textFormat: Text.PlainText
                font: Theme.body
                color: "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }

            PillButtonStyle {
                id: retryButton
                objectName: "retryButton"
                darkScheme: true
                anchors.horizontalCenter: parent.horizontalCenter
                isProminent: true
                text: qsTr("Erneut versuchen")
                onClicked: overlay.retry()
            }
        }
    }
}
