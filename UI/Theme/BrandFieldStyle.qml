import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// The program's text field: body text on a rounded field fill, with the focus ring.
T.TextField {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding, 200)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    font: Theme.body
    color: Theme.ink
    placeholderTextColor: Theme.inkSecondary
    selectionColor: Theme.orange
    selectedTextColor: Theme.textOnForeground
    verticalAlignment: TextInput.AlignVCenter

    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        visible: control.length === 0 && !control.preeditText
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: Theme.layout.fieldCornerRadius
        color: Theme.fieldFill

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: control.activeFocus
        }
    }
}
