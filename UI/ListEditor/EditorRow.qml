pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared

// A row of the list editor that the user reorders by dragging its body: its elements stand side
// by side, vertically centred, 14 apart, dimmed while the item is hidden; the orange indicator
// shows at its top edge while another row is dragged over it.
Item {
    id: row

    property DragReorder reorder: null
    property string itemID: ""
    property ReorderAutoScroll autoScroll: null
    // What the picture under the pointer says while the row is dragged.
    property string previewTitle: ""
    property real verticalPadding: 4
    property bool dimmed: false
    property real dimmedOpacity: 0.6
    default property alias content: layout.data
    readonly property alias dropTarget: reorderItem

    signal moved(int source, int destination)

    width: parent ? parent.width : implicitWidth
    implicitWidth: layout.implicitWidth + 2 * Theme.layout.cardPadding
    implicitHeight: Math.max(Theme.layout.minimumControlHeight, layout.implicitHeight) + 2 * row.verticalPadding
                    + Theme.layout.spacingSmall

    ChannelReorder {
        id: reorderItem

        // The indicator runs along the row's content, clear of the section's rounded edge.
        anchors.fill: parent
        anchors.leftMargin: Theme.layout.cardPadding
        anchors.rightMargin: Theme.layout.cardPadding
        reorder: row.reorder
        itemID: row.itemID
        orientation: Qt.Vertical
        indicatorLength: width
        indicatorGap: 2
        autoScroll: row.autoScroll
        preview: previewComponent
        onMoved: (source, destination) => row.moved(source, destination)
    }

    RowLayout {
        id: layout

        anchors.fill: parent
        anchors.leftMargin: Theme.layout.cardPadding
        anchors.rightMargin: Theme.layout.cardPadding
        anchors.topMargin: row.verticalPadding
        anchors.bottomMargin: row.verticalPadding
        spacing: 14
        opacity: row.dimmed ? row.dimmedOpacity : 1
    }

    Component {
        id: previewComponent

        Rectangle {
            width: Math.min(row.width, 420)
            height: row.height
            radius: Theme.layout.fieldCornerRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.orange

            Text {
                anchors.fill: parent
                anchors.leftMargin: Theme.layout.cardPadding
                anchors.rightMargin: Theme.layout.cardPadding
                verticalAlignment: Text.AlignVCenter
                text: row.previewTitle
                font: Theme.bodyMedium
                color: Theme.ink
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
