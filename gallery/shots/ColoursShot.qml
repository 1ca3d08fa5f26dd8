pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

ShotPage {
    id: shot

    title: "Farben"

    readonly property var swatches: [
        { name: "orange", value: Theme.orange },
        { name: "accent", value: Theme.accent },
        { name: "canvas", value: Theme.canvas },
        { name: "surface", value: Theme.surface },
        { name: "fieldFill", value: Theme.fieldFill },
        { name: "ink", value: Theme.ink },
        { name: "inkSecondary", value: Theme.inkSecondary },
        { name: "foreground", value: Theme.foreground },
        { name: "onForeground", value: Theme.textOnForeground },
        { name: "focusOnPastel", value: Theme.focusOnPastel },
        { name: "destructive", value: Theme.destructive },
        { name: "destructiveFill", value: Theme.destructiveFill },
        { name: "background(dark)", value: Theme.background(true) },
        { name: "background(light)", value: Theme.background(false) }
    ]

    Flow {
        anchors.fill: parent
        spacing: Theme.layout.spacingLarge

        Repeater {
            model: shot.swatches

            Column {
                id: swatch

                required property var modelData

                spacing: Theme.layout.spacingTight

                Rectangle {
                    width: 150
                    height: 90
                    radius: Theme.layout.fieldCornerRadius
                    color: swatch.modelData.value
                    border.width: 1
                    border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.25)
                }

                Text {
                    text: swatch.modelData.name
                    font: Theme.smallMedium
                    color: Theme.ink
                }

                Text {
                    text: String(swatch.modelData.value).toUpperCase()
                    font: Theme.micro
                    color: Theme.inkSecondary
                }
            }
        }
    }
}
