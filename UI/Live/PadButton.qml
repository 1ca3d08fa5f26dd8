import QtQuick
import Ondivo.Theme

// A key of the number pad: a pill whose label is 70 by 36, a digit in the title-2 style or a
// symbol.
PillButtonStyle {
    id: key

    property string symbol: ""

    // The pad lies on the dark glass in either appearance.
    darkScheme: true
    // The pad is for the pointer; a click on a key leaves the keyboard with the player screen, so
    // that Return commits the number typed rather than pressing the key again.
    focusPolicy: Qt.TabFocus

    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    font.family: Theme.monoFontFamily
    font.pixelSize: Theme.title2.pixelSize

    contentItem: Item {
        implicitWidth: 70
        implicitHeight: 36

        Text {
            anchors.centerIn: parent
            visible: key.symbol === ""
            text: key.text
            font: key.font
            color: key.isHighlighted ? Theme.textOnForegroundOf(key.darkScheme) : Theme.inkOf(key.darkScheme)
        }

        Icon {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: key.symbol !== ""
            symbol: key.symbol
            color: key.isHighlighted ? Theme.textOnForegroundOf(key.darkScheme) : Theme.inkOf(key.darkScheme)
        }
    }
}
