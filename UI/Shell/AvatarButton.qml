import QtQuick
import Ondivo.Theme

// The tab bar's way to the settings: the active source's letter in a circle.
Item {
    id: button

    required property string profileName
    required property string avatarLetter
    property bool isSelected: false

    signal activated

    objectName: "avatarButton"
    implicitWidth: Theme.layout.minimumControlHeight
    implicitHeight: Theme.layout.minimumControlHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Einstellungen, Quelle %1").arg(button.profileName)
    Accessible.selected: button.isSelected
    Accessible.onPressAction: button.activated()
    Keys.onReturnPressed: button.activated()
    Keys.onEnterPressed: button.activated()
    Keys.onSpacePressed: button.activated()

    Rectangle {
        anchors.centerIn: parent
        width: 32
        height: 32
        radius: 16
        color: Theme.foreground
        border.width: button.isSelected ? 2 : 0
        border.color: Theme.accent

        Text {
            anchors.centerIn: parent
            text: button.avatarLetter
            textFormat: Text.PlainText
            font: Theme.smallMedium
            color: Theme.textOnForeground
        }

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: button.activeFocus
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.activated()
    }
}
