import QtQuick
import Ondivo.Theme

// A fact of a detail page under its label: "Besetzung" or "Regie" small and muted, the value
// below.
Column {
    id: fact

    property string label: ""
    property string value: ""

    spacing: 2

    Text {
        text: fact.label
        font: Theme.small
        color: Theme.inkSecondary
    }

    Text {
        width: fact.width
        text: fact.value
        textFormat: Text.PlainText
        font: Theme.body
        color: Theme.ink
        wrapMode: Text.Wrap
    }
}
