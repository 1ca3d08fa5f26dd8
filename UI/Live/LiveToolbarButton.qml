import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// A round symbol button of the live screen's toolbar. While `busy` it shows the progress ring.
Item {
    id: button

    property string symbol: ""
    property string accessibleName: ""
    property bool busy: false

    signal activated

    implicitWidth: Theme.layout.minimumControlHeight
    implicitHeight: Theme.layout.minimumControlHeight
    activeFocusOnTab: enabled
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: button.accessibleName
    Accessible.onPressAction: button.activated()
    Keys.onReturnPressed: button.activated()
    Keys.onEnterPressed: button.activated()
    Keys.onSpacePressed: button.activated()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, pointer.containsMouse && button.enabled ? 0.08 : 0)

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: button.activeFocus
        }
    }

    Icon {
        objectName: "symbol"
        visible: !button.busy
        anchors.centerIn: parent
        width: 22
        height: 22
        symbol: button.symbol
        color: Theme.ink
    }

    Spinner {
        objectName: "busy"
        visible: button.busy
        anchors.centerIn: parent
        width: 22
        height: 22
        color: Theme.ink
    }

    MouseArea {
        id: pointer

        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        onClicked: button.activated()
    }
}
