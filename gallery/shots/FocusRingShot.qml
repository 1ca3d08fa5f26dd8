import QtQuick
import Ondivo.Theme

ShotPage {
    title: "FocusLift"

    Row {
        spacing: 64
        y: Theme.layout.spacingLarge

        ButtonStates {
            label: "Kapsel 100 × 44"
            Rectangle {
                width: 100
                height: 44
                radius: 22
                color: Theme.surface
                FocusLift { anchors.fill: parent; radius: 22; isActive: true }
            }
        }
        ButtonStates {
            label: "Karte, Radius 8"
            Rectangle {
                width: 220
                height: 124
                radius: 8
                color: Theme.fieldFill
                FocusLift { anchors.fill: parent; radius: 8; isActive: true; drawsShadow: true }
            }
        }
        ButtonStates {
            label: "auf Pastell"
            Rectangle {
                width: 160
                height: 96
                radius: 12
                color: "#F6D7C3"
                FocusLift { anchors.fill: parent; radius: 12; isActive: true; isOnPastel: true }
            }
        }
        ButtonStates {
            label: "inaktiv"
            Rectangle {
                width: 100
                height: 44
                radius: 22
                color: Theme.surface
                FocusLift { anchors.fill: parent; radius: 22; isActive: false }
            }
        }
    }
}
