import QtQuick
import Ondivo.Theme

// One labelled column of a button state.
Column {
    id: state

    property string label: ""
    default property alias button: slot.data

    spacing: Theme.layout.spacingMedium

    Eyebrow {
        text: state.label
    }

    Item {
        id: slot

        width: childrenRect.width
        height: childrenRect.height
    }
}
