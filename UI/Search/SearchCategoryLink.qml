pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// A live group found by the search: its name in a capsule, with a lock while the PIN locks it.
T.AbstractButton {
    id: link

    property string groupName: ""
    property string title: ""
    property bool isLocked: false

    signal chosen(string groupName)

    implicitWidth: Math.min(320, content.implicitWidth + 40)
    implicitHeight: 56
    hoverEnabled: true
    focusPolicy: Qt.ClickFocus
    onClicked: link.chosen(link.groupName)
    scale: link.down ? 0.97 : (link.activeFocus && !Theme.reduceMotion ? Theme.layout.focusScale : 1)

    Accessible.role: Accessible.Button
    Accessible.name: link.title

    Keys.onReturnPressed: link.chosen(link.groupName)
    Keys.onEnterPressed: link.chosen(link.groupName)

    background: Rectangle {
        radius: height / 2
        color: link.activeFocus ? Theme.foreground : Theme.surface

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.ink
            opacity: link.hovered && !link.activeFocus ? 0.08 : 0
        }

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: link.activeFocus
        }
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 8

        Icon {
            visible: link.isLocked
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            symbol: "lock"
            color: link.activeFocus ? Theme.textOnForeground : Theme.ink
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 320 - 40 - (link.isLocked ? 26 : 0))
            text: link.title
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: link.activeFocus ? Theme.textOnForeground : Theme.ink
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
