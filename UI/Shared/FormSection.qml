import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// A group of form rows on one rounded surface, with a header above and a footer below (either
// may be empty). The rows are its children, stacked in order.
ColumnLayout {
    id: section

    property string header: ""
    property string footer: ""
    // A footer that reports a failure is drawn in the destructive colour.
    property color footerColor: Theme.inkSecondary
    default property alias rows: group.data

    spacing: Theme.layout.spacingSmall

    Eyebrow {
        Layout.leftMargin: Theme.layout.cardPadding
        text: section.header
        visible: text.length > 0
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: group.implicitHeight
        radius: Theme.layout.cornerRadius / 2
        color: Theme.surface

        Column {
            id: group

            anchors.left: parent.left
            anchors.right: parent.right
        }
    }

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.layout.cardPadding
        Layout.rightMargin: Theme.layout.cardPadding
        text: section.footer
        font: Theme.small
        color: section.footerColor
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        visible: text.length > 0
    }
}
