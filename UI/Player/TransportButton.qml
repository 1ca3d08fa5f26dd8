import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// A round symbol button in white over a picture, sized by the title-2 style.
T.AbstractButton {
    id: control

    required property string symbol
    required property string label

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: control.label
    Accessible.role: Accessible.Button

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            width: Theme.title2.pixelSize + 6
            height: width
            symbol: control.symbol
            color: "white"
        }
    }

    background: Rectangle {
        radius: height / 2
        color: "white"
        opacity: control.down ? 0.24 : (control.hovered ? 0.14 : 0)

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: control.visualFocus
        }
    }
}
