import QtQuick
import Ondivo.Theme

// The trailing button of a form row: a small capsule with its text. The row's own activation
// (Return, Space) does the same, so the button needs no focus of its own.
Rectangle {
    id: button

    property string text: ""

    signal clicked

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 30
    radius: height / 2
    color: mouse.containsMouse ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)
                               : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06)
    Accessible.role: Accessible.Button
    Accessible.name: text

    Text {
        id: label

        anchors.centerIn: parent
        text: button.text
        font: Theme.smallMedium
        color: Theme.ink
        textFormat: Text.PlainText
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
