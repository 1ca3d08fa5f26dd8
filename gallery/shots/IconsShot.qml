pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

ShotPage {
    id: shot

    required property list<string> symbols

    title: "Symbole"

    Grid {
        anchors.fill: parent
        columns: Math.max(1, Math.floor(width / 236))
        columnSpacing: Theme.layout.spacingSmall
        rowSpacing: Theme.layout.spacingSmall

        Repeater {
            model: shot.symbols

            Row {
                id: entry

                required property string modelData

                width: 228
                spacing: Theme.layout.spacingSmall

                Icon {
                    width: 24
                    height: 24
                    symbol: entry.modelData
                    color: Theme.ink
                }

                Text {
                    width: 196
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData
                    font: Theme.micro
                    color: Theme.inkSecondary
                    elide: Text.ElideMiddle
                }
            }
        }
    }
}
