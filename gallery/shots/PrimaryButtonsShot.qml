import QtQuick
import Ondivo.Theme

ShotPage {
    title: "PrimaryButtonStyle"

    Row {
        spacing: 56
        y: Theme.layout.spacingLarge

        ButtonStates {
            label: "normal"
            PrimaryButtonStyle { text: "Anmelden" }
        }
        ButtonStates {
            label: "hovered"
            PrimaryButtonStyle { objectName: "hovered"; text: "Anmelden" }
        }
        ButtonStates {
            label: "focused"
            PrimaryButtonStyle { objectName: "focused"; text: "Anmelden" }
        }
        ButtonStates {
            label: "pressed"
            PrimaryButtonStyle { text: "Anmelden"; down: true }
        }
        ButtonStates {
            label: "disabled"
            PrimaryButtonStyle { text: "Anmelden"; enabled: false }
        }
    }
}
