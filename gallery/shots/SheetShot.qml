import QtQuick
import Ondivo.Theme
import Ondivo.Shared

ShotPage {
    id: shot

    title: "Sheet"

    Text {
        text: "Der Inhalt hinter dem Sheet wird abgedunkelt."
        font: Theme.body
        color: Theme.ink
    }

    Sheet {
        // Width from the window, height from the content: a sheet of a short form has no empty
        // panel below its buttons.
        width: Math.min(560, shot.width - 2 * Theme.layout.pagePadding)
        Component.onCompleted: open()

        Column {
            width: parent.width
            spacing: Theme.layout.spacingMedium

            Eyebrow { text: "Profil" }
            BrandTitle { text: "Neue Playlist"; style: Theme.title1 }
            Text {
                width: parent.width
                text: "Gib die Adresse der M3U-Liste ein. Die Sender werden danach geladen."
                font: Theme.body
                color: Theme.inkSecondary
                wrapMode: Text.Wrap
            }
            BrandFieldStyle { width: parent.width; placeholderText: "https://" }
            Row {
                spacing: Theme.layout.spacingSmall
                PillButtonStyle { text: "Abbrechen" }
                PrimaryButtonStyle { text: "Hinzufügen" }
            }
        }
    }
}
