import QtQuick
import Ondivo.Theme
import Ondivo.Shared

ShotPage {
    title: "AlertDialog"

    Text {
        text: "Hinter dem Dialog."
        font: Theme.body
        color: Theme.ink
    }

    AlertDialog {
        title: "Profil entfernen?"
        message: "Die Senderliste, Favoriten und der Verlauf dieses Profils werden gelöscht."
        confirmText: "Entfernen"
        cancelText: "Abbrechen"
        destructive: true
        Component.onCompleted: open()
    }
}
