import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// The entry at the bottom of the sidebar: the active source with its avatar letter, the way to
// the settings, and how long the subscription runs. The whole rounded field is the button.
FocusScope {
    id: footer

    required property string profileName
    property bool isSelected: false
    // The avatar's letter, the expiry line (empty without an expiry) and whether it is near.
    required property string avatarLetter
    required property string expiryLine
    required property bool expiryUrgent

    signal activated

    readonly property bool isHovered: hover.containsMouse

    implicitHeight: row.implicitHeight + 16
    implicitWidth: 220
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Einstellungen, Quelle %1").arg(footer.profileName)
    Accessible.selected: footer.isSelected
    Accessible.onPressAction: footer.activated()

    Keys.onReturnPressed: footer.activated()
    Keys.onEnterPressed: footer.activated()
    Keys.onSpacePressed: footer.activated()

    Rectangle {
        id: fill

        objectName: "sidebarFooterFill"
        anchors.fill: parent
        radius: 8
        color: footer.isSelected ? Theme.foreground
                                 : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, footer.isHovered ? 0.08 : 0)

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: footer.activeFocus
        }
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Rectangle {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            Layout.alignment: Qt.AlignVCenter
            radius: 13
            color: Theme.foreground

            Text {
                objectName: "avatarLetter"
                anchors.centerIn: parent
                text: footer.avatarLetter
                textFormat: Text.PlainText
                font: Theme.smallMedium
                color: Theme.textOnForeground
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            Text {
                objectName: "profileName"
                Layout.fillWidth: true
                text: footer.profileName
                textFormat: Text.PlainText
                font: Theme.smallMedium
                color: footer.isSelected ? Theme.textOnForeground : Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                Layout.fillWidth: true
                text: "Einstellungen"
                font: Theme.small
                color: footer.isSelected ? Theme.textOnForeground : Theme.inkSecondary
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(Theme.small.pixelSize * 0.8)
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                objectName: "expiryLine"
                Layout.fillWidth: true
                visible: footer.expiryLine.length > 0
                text: footer.expiryLine
                font: Theme.micro
                color: footer.expiryUrgent
                       ? Theme.destructive
                       : (footer.isSelected ? Theme.textOnForeground : Theme.inkSecondary)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(Theme.micro.pixelSize * 0.8)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    MouseArea {
        id: hover

        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            footer.forceActiveFocus(Qt.MouseFocusReason);
            footer.activated();
        }
    }
}
