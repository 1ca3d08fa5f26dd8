pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// One group in the list of a library page: a lock when the PIN locks it, its name (medium while
// chosen), its number of items. Filled in the surface colour while chosen or focused, washed
// under the pointer, ringed while focused, pressed down to 0.98.
T.AbstractButton {
    id: row

    // The provider's name of the group; title is the name shown.
    property string groupName: ""
    property string title: ""
    property int count: 0
    property bool isLocked: false
    property bool isSelected: false

    implicitWidth: 280
    implicitHeight: Math.max(44, content.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.ClickFocus
    scale: row.down ? 0.98 : 1

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.selected: row.isSelected

    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()

    background: Rectangle {
        radius: 8
        color: row.isSelected || row.activeFocus ? Theme.surface
            : Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, row.hovered ? 0.06 : 0)

        FocusLift {
            anchors.fill: parent
            radius: 8
            isActive: row.activeFocus
            drawsShadow: true
        }
    }

    Row {
        id: content

        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Icon {
            objectName: "rowLock"
            visible: row.isLocked
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.small.pixelSize
            height: Theme.small.pixelSize
            symbol: "lock"
            color: Theme.foreground
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - countText.implicitWidth - content.spacing - (row.isLocked ? Theme.small.pixelSize + content.spacing : 0)
            text: row.title
            textFormat: Text.PlainText
            font: row.isSelected ? Theme.bodyMedium : Theme.body
            color: Theme.foreground
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            id: countText

            anchors.verticalCenter: parent.verticalCenter
            text: String(row.count)
            font.family: Theme.monoFontFamily
            font.pixelSize: Theme.small.pixelSize
            color: Theme.inkSecondary
        }
    }
}
