pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

// One tab in the sidebar or the tab bar: its symbol and title, filled while selected.
Item {
    id: entry

    required property string tabID
    required property string title
    required property string symbol
    property bool isSelected: false
    // The list holding the tabs has keyboard focus; the selected tab then wears the ring.
    property bool hasListFocus: false
    property bool compact: false

    signal activated
    signal menuRequested

    objectName: "tab-" + tabID
    implicitHeight: Theme.layout.minimumControlHeight
    implicitWidth: content.implicitWidth + 2 * 14
    Accessible.role: Accessible.PageTab
    Accessible.name: entry.title
    Accessible.selected: entry.isSelected

    Rectangle {
        anchors.fill: parent
        radius: entry.compact ? height / 2 : 8
        color: entry.isSelected ? Theme.foreground
                                : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, pointer.containsMouse ? 0.08 : 0)

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: entry.isSelected && entry.hasListFocus
        }
    }

    Row {
        id: content

        anchors.verticalCenter: parent.verticalCenter
        anchors.left: entry.compact ? undefined : parent.left
        anchors.leftMargin: 14
        anchors.horizontalCenter: entry.compact ? parent.horizontalCenter : undefined
        spacing: 10

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            visible: entry.symbol.length > 0
            symbol: entry.symbol
            color: entry.isSelected ? Theme.textOnForeground : Theme.ink
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: entry.title
            font: entry.isSelected ? Theme.bodyMedium : Theme.body
            color: entry.isSelected ? Theme.textOnForeground : Theme.ink
        }
    }

    MouseArea {
        id: pointer

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                entry.menuRequested();
            else
                entry.activated();
        }
    }
}
