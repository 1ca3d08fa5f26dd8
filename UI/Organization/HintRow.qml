import QtQuick
import Ondivo.Theme

// A plain row of a form section that only tells something, in the secondary style.
Item {
    id: hint

    property string text: ""

    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth + 2 * Theme.layout.cardPadding
    implicitHeight: label.implicitHeight + 2 * Theme.layout.spacingMedium
    height: visible ? implicitHeight : 0

    Text {
        id: label

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.layout.cardPadding
        anchors.rightMargin: Theme.layout.cardPadding
        text: hint.text
        font: Theme.body
        color: Theme.inkSecondary
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
