import QtQuick
import Ondivo.Theme

// A programme of a guide row: its title in at most two lines, the outline while it airs and the
// badge while a recording can be watched. The row's one mouse area and focus ring serve every
// cell, so a cell holds only what it draws.
Rectangle {
    id: programme

    required property int index
    required property string title
    required property real cellX
    required property real cellWidth
    required property real start
    required property bool airs
    required property bool canCatchUp
    required property bool shown
    property bool isFocused: false

    visible: programme.shown
    x: programme.cellX
    width: programme.cellWidth - 3
    radius: 6
    color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, programme.isFocused ? 0.16 : 0.08)
    border.width: programme.airs ? 2 : 0
    // The tint, not the orange of the focus ring: the programmes on air must not look focused.
    border.color: Theme.foreground

    FontMetrics {
        id: metrics

        font: Theme.small
    }

    Text {
        id: label

        // Whether every word of the title fits the cell's width: only then may it wrap, between
        // words. A narrow cell would break a word in the middle, so there the title keeps to one
        // line and ends in an ellipsis.
        readonly property bool wordsFit: programme.title.split(/\s+/).every(word => metrics.advanceWidth(word) <= label.width)

        anchors.fill: parent
        anchors.margins: 6
        // The badge keeps a lane of its own down the cell's right edge, with a gap to the title.
        anchors.rightMargin: badge.visible ? badge.width + badge.anchors.rightMargin + 8 : 6
        text: programme.title
        font: Theme.small
        color: Theme.ink
        wrapMode: label.wordsFit ? Text.WordWrap : Text.NoWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Icon {
        id: badge

        objectName: "catchUpBadge"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: 15
        height: 15
        visible: programme.canCatchUp
        symbol: "gobackward"
        color: Theme.inkSecondary
        Accessible.name: qsTr("Aufnahme verfügbar")
    }
}
