import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// Stands in for the content of a locked group in the live and library group lists: the group's
// name, that it is locked, and the way to the PIN prompt.
FocusScope {
    id: row

    required property string name

    signal unlock

    implicitWidth: content.implicitWidth + 2 * 48
    implicitHeight: content.implicitHeight + 2 * 8

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.leftMargin: 48
        anchors.rightMargin: 48
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 16

        Icon {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            symbol: "lock.fill"
            color: Theme.inkSecondary
        }

        Text {
            text: row.name
            font: Theme.headline
            color: Theme.ink
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Layout.maximumWidth: implicitWidth
            Layout.fillWidth: true
        }

        Text {
            text: qsTr("Gesperrt")
            font: Theme.body
            color: Theme.inkSecondary
            textFormat: Text.PlainText
        }

        Item {
            Layout.fillWidth: true
        }

        PillButtonStyle {
            objectName: "unlockButton"
            focus: true
            text: qsTr("Entsperren")
            onClicked: row.unlock()
        }
    }
}
