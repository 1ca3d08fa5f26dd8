import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// The trailing control "Aktionen" of a form row: a small capsule that opens its menu of plain
// text entries below itself. The entries are its children (ContextMenuItems).
Rectangle {
    id: button

    default property alias entries: menu.contentData
    readonly property bool isOpen: menu.opened

    function open() {
        menu.openBelow(button);
    }

    implicitWidth: label.implicitWidth + chevron.width + 30
    implicitHeight: 30
    radius: height / 2
    color: mouse.containsMouse || menu.opened ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)
                                               : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06)
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Aktionen"

    Text {
        id: label

        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: "Aktionen"
        font: Theme.smallMedium
        color: Theme.ink
        textFormat: Text.PlainText
    }

    Icon {
        id: chevron

        anchors.left: label.right
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        // The symbol table has no downward chevron; the right one turned serves.
        rotation: 90
        symbol: "chevron.right"
        color: Theme.inkSecondary
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.open()
    }

    ContextMenu {
        id: menu

        objectName: "actionsMenu"
    }
}
