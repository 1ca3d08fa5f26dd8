import QtQuick
import Ondivo.Theme

// The top of the sidebar: the product's mark at the leading edge.
Item {
    id: header

    implicitHeight: 40 + 2 * 6
    implicitWidth: 200
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Ondivo+")

    Lockup {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        pixelSize: 30
    }
}
