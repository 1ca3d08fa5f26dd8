import QtQuick
import Ondivo.Theme

// A button of an alert or a confirmation dialog; one that destroys something is drawn red, in
// a red that reads on the focus fill too.
PillButtonStyle {
    id: control

    property bool destructive: false

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.destructive ? (control.isHighlighted ? Theme.destructiveOnForeground : Theme.destructive)
                                   : (control.isHighlighted ? Theme.textOnForeground : Theme.ink)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
