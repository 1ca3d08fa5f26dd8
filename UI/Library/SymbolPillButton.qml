pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

// A pill button whose label is a symbol and a title, as the detail pages' play and watched
// buttons are.
PillButtonStyle {
    id: control

    property string symbol: ""

    Accessible.name: control.text

    contentItem: Row {
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            symbol: control.symbol
            color: control.isHighlighted ? Theme.textOnForeground : Theme.ink
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.isHighlighted ? Theme.textOnForeground : Theme.ink
            maximumLineCount: 1
        }
    }
}
