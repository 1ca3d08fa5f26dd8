import QtQuick
import Ondivo.Theme
import Ondivo.Shared

ShotPage {
    title: "Formular"

    Column {
        width: Math.min(640, parent.width)
        spacing: Theme.layout.spacingLarge

        SegmentedControl {
            model: ["Allgemein", "Wiedergabe", "Profile"]
            currentIndex: 1
        }

        FormSection {
            width: parent.width
            header: "Wiedergabe"
            footer: "Untertitel werden angezeigt, wenn der Sender welche liefert."

            FormSwitchRow { objectName: "focused"; label: "Untertitel"; checked: true }
            FormSwitchRow { label: "Automatisch abspielen"; checked: false }
            FormChoiceRow { label: "Seitenverhältnis"; options: ["Einpassen", "Füllen"]; currentIndex: 0 }
        }

        FormSection {
            width: parent.width
            header: "Konto"

            FormRow { label: "Profil"; value: "Wohnzimmer"; showsChevron: true }
            FormRow { label: "Version"; value: "0.1.0" }
        }
    }
}
