import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared

// A page of form sections that scrolls: the sections stack in one column, at most
// `maximumWidth` wide and centred, and the row that takes the keyboard focus scrolls into view.
// A reordering drag near its top or bottom edge scrolls it too (rows hand their ChannelReorder
// `autoScroll`). Give each section Layout.fillWidth.
FocusScope {
    id: form

    property real maximumWidth: 760
    property real margin: Theme.layout.spacingLarge
    default property alias sections: column.data
    readonly property alias autoScroll: scroller
    readonly property alias flickable: flick

    function reveal(item: Item) {
        const top = item.mapToItem(flick.contentItem, 0, 0).y;
        const bottom = top + item.height;
        const last = Math.max(0, flick.contentHeight - flick.height);
        if (top - form.margin < flick.contentY)
            flick.contentY = Math.max(0, top - form.margin);
        else if (bottom + form.margin > flick.contentY + flick.height)
            flick.contentY = Math.min(last, bottom + form.margin - flick.height);
    }

    function holds(item: Item): bool {
        for (let parent = item; parent; parent = parent.parent) {
            if (parent === column)
                return true;
        }
        return false;
    }

    Connections {
        target: form.Window.window

        function onActiveFocusItemChanged() {
            const item = form.Window.activeFocusItem;
            if (item && form.holds(item))
                form.reveal(item);
        }
    }

    ReorderAutoScroll {
        id: scroller

        anchors.fill: parent
        view: flick
        orientation: Qt.Vertical
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * form.margin
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column

            objectName: "formColumn"
            x: Math.max(form.margin, (flick.width - width) / 2)
            y: form.margin
            width: Math.min(form.maximumWidth, flick.width - 2 * form.margin)
            spacing: Theme.layout.spacingLarge + 4
        }
    }
}
