import QtQuick
import Ondivo.Theme

// A capsule button with a symbol before its label; without a label only the symbol shows, in a
// circle.
PillButtonStyle {
    id: control

    property string symbol: ""

    readonly property color contentColor: control.isHighlighted ? Theme.textOnForeground : Theme.ink

    leftPadding: text.length > 0 ? 18 : (implicitHeight - 18) / 2
    rightPadding: text.length > 0 ? 18 : (implicitHeight - 18) / 2
    implicitWidth: implicitContentWidth + leftPadding + rightPadding

    Accessible.name: text

    contentItem: Row {
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            symbol: control.symbol
            color: control.contentColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text.length > 0
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.contentColor
            maximumLineCount: 1
        }
    }
}
