import QtQuick
import Ondivo.Theme

// The product's name as its mark: the name in the title face with the plus in the accent colour.
Item {
    id: lockup

    property color color: Theme.ink
    property real pixelSize: 28

    implicitHeight: mark.implicitHeight
    implicitWidth: mark.implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Ondivo+")

    Text {
        id: mark

        anchors.verticalCenter: parent.verticalCenter
        font.family: Theme.fontFamily
        font.weight: Font.Medium
        font.pixelSize: lockup.pixelSize
        font.letterSpacing: -lockup.pixelSize * 0.03
        textFormat: Text.StyledText
        color: lockup.color
        text: "Ondivo<font color=\"" + Theme.accent + "\">+</font>"
        Accessible.ignored: true
    }
}
