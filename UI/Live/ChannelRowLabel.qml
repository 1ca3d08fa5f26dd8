import QtQuick
import Ondivo.Player
import Ondivo.Theme

// One row of the player's channel list: the channel's own number (none without one), its name
// on one line, and the play symbol on the channel that plays.
Item {
    id: label

    property int number: 0
    property string name: ""
    property bool isPlaying: false

    implicitHeight: nameText.implicitHeight

    Text {
        id: numberText
        visible: label.number > 0
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        // Four digits at most, so the column's least width holds every number.
        width: visible ? 56 : 0
        horizontalAlignment: Text.AlignRight
        text: label.number
        font.family: Theme.monoFontFamily
        font.pixelSize: Theme.body.pixelSize
        color: Qt.rgba(1, 1, 1, 0.6)
    }

    Text {
        id: nameText
        anchors.left: numberText.right
        anchors.leftMargin: numberText.visible ? 12 : 0
        anchors.right: playing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: label.name
        textFormat: Text.PlainText
        font: Theme.body
        color: "white"
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Icon {
        id: playing
        objectName: "playingMark"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        visible: label.isPlaying
        symbol: "play.fill"
        color: Theme.orange
    }
}
