import QtQuick
import Ondivo.Player
import Ondivo.Theme

// What the live controller says when it is not simply playing: a large spinner while it
// buffers, a panel while it reconnects, and the failure with a retry; centred in the area it fills.
Item {
    id: overlay

    required property playbackControllerStatus status
    // False while something else holds the middle of the picture (a typed channel number): the
    // spinner would turn through it.
    property bool showsSpinner: true

    signal retry()
    signal close()

    readonly property bool buffering: status.kind === PlaybackControllerStatus.Buffering
    readonly property bool reconnecting: status.kind === PlaybackControllerStatus.Reconnecting
    readonly property bool failed: status.kind === PlaybackControllerStatus.Failed

    PlayerSpinner {
        objectName: "bufferingSpinner"
        anchors.centerIn: parent
        visible: overlay.buffering && overlay.showsSpinner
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

            PillButtonStyle {
                objectName: "reconnectClose"
                darkScheme: true
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Schliessen")
                onClicked: overlay.close()
            }
        }
    }

    Item {
        objectName: "failedPanel"
        anchors.centerIn: parent
        visible: overlay.failed
        width: failedColumn.implicitWidth + 48
        height: failedColumn.implicitHeight + 48

        PlayerGlass {
            radius: 12
        }

        Column {
            id: failedColumn
            anchors.centerIn: parent
            spacing: 16

            Text {
                objectName: "failedMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                text: overlay.status.message
                textFormat: Text.PlainText
                font: Theme.body
                color: "white"
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                PillButtonStyle {
                    objectName: "retryButton"
                    darkScheme: true
                    isProminent: true
                    text: qsTr("Erneut versuchen")
                    onClicked: overlay.retry()
                }

                PillButtonStyle {
                    objectName: "failedClose"
                    darkScheme: true
                    text: qsTr("Schliessen")
                    onClicked: overlay.close()
                }
            }
        }
    }
}
