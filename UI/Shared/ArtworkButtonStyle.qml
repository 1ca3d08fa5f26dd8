import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// A button whose whole label is artwork (channel tiles, cards): its children are the label,
// which gives way to 0.97 while pressed (easing out over 0.12 s); the focus look is the
// artwork's own (ArtworkFocus). The whole label is the hit area; Return and Enter activate it
// like Space.
T.AbstractButton {
    id: control

    default property alias label: labelItem.data

    implicitWidth: labelItem.childrenRect.width + leftPadding + rightPadding
    implicitHeight: labelItem.childrenRect.height + topPadding + bottomPadding
    padding: 0
    focusPolicy: Qt.StrongFocus

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    Item {
        id: labelItem

        anchors.fill: parent
        scale: control.down ? 0.97 : 1

        Behavior on scale {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: Theme.motion.quick
                easing.type: Easing.OutQuad
            }
        }
    }
}
