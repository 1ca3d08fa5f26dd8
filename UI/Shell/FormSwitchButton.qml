import QtQuick
import Ondivo.Theme

// Switches the tabs between the sidebar and the tab bar.
Item {
    id: button

    property string accessibleName: ""

    signal activated

    implicitWidth: Theme.layout.minimumControlHeight
    implicitHeight: Theme.layout.minimumControlHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: button.accessibleName
    Accessible.onPressAction: button.activated()
    Keys.onReturnPressed: button.activated()
    Keys.onEnterPressed: button.activated()
    Keys.onSpacePressed: button.activated()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, pointer.containsMouse ? 0.08 : 0)

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: button.activeFocus
        }
    }

    Icon {
        anchors.centerIn: parent
        width: 22
        height: 22
        symbol: "sidebar.left"
        color: Theme.ink
    }

    MouseArea {
        id: pointer

        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activated()
    }
}
