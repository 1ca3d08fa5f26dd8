import QtQuick
import Ondivo.Theme

ShotPage {
    title: "PillButtonStyle"

    Column {
        spacing: 40
        y: Theme.layout.spacingLarge

        Row {
            spacing: 48

            ButtonStates {
                label: "normal"
                PillButtonStyle { text: "Alle Sender" }
            }
            ButtonStates {
                label: "hovered"
                PillButtonStyle { objectName: "hovered"; text: "Alle Sender" }
            }
            ButtonStates {
                label: "focused"
                PillButtonStyle { objectName: "focused"; text: "Alle Sender" }
            }
            ButtonStates {
                label: "pressed"
                PillButtonStyle { text: "Alle Sender"; down: true }
            }
            ButtonStates {
                label: "disabled"
                PillButtonStyle { text: "Alle Sender"; enabled: false }
            }
        }

        Row {
            spacing: 48

            ButtonStates {
                label: "prominent"
                PillButtonStyle { text: "Sender wählen"; isProminent: true }
            }
            ButtonStates {
                label: "prominent pressed"
                PillButtonStyle { text: "Sender wählen"; isProminent: true; down: true }
            }
            ButtonStates {
                label: "prominent disabled"
                PillButtonStyle { text: "Sender wählen"; isProminent: true; enabled: false }
            }
        }
    }
}
