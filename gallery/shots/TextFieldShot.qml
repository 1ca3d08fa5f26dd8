import QtQuick
import Ondivo.Theme

ShotPage {
    title: "BrandFieldStyle"

    Column {
        spacing: Theme.layout.spacingLarge
        width: 420

        ButtonStates {
            label: "leer"
            BrandFieldStyle { width: 420; placeholderText: "Benutzername" }
        }
        ButtonStates {
            label: "ausgefüllt"
            BrandFieldStyle { width: 420; text: "zuschauer@example.ch" }
        }
        ButtonStates {
            label: "fokussiert"
            BrandFieldStyle { objectName: "focused"; width: 420; text: "http://portal.example.ch:8080" }
        }
    }
}
