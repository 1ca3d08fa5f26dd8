import QtQuick

// Scrolls a list or row while a reordering drag nears one of its ends. Place it before the view,
// filling the same frame, so that it lies under the items: it follows drags over the gaps between
// items itself, and the items' ChannelReorder report drags over them through track(). The nearer
// the drag comes to an end, the faster the view scrolls, until it reaches that end.
Item {
    id: autoScroll

    property Flickable view: null
    property int orientation: Qt.Horizontal
    // How far from an end the scrolling starts, and its speed at the very end (points per frame).
    property real edge: 64
    property real maximumStep: 16
    readonly property real step: stepValue

    property real stepValue: 0

    // A drag at this point of the view.
    function track(x: real, y: real) {
        if (!autoScroll.view) {
            autoScroll.stepValue = 0;
            return;
        }
        const horizontal = autoScroll.orientation === Qt.Horizontal;
        const position = horizontal ? x : y;
        const length = horizontal ? autoScroll.view.width : autoScroll.view.height;
        if (position < autoScroll.edge)
            autoScroll.stepValue = -autoScroll.maximumStep * (1 - Math.max(position, 0) / autoScroll.edge);
        else if (position > length - autoScroll.edge)
            autoScroll.stepValue = autoScroll.maximumStep * (1 - Math.max(length - position, 0) / autoScroll.edge);
        else
            autoScroll.stepValue = 0;
    }

    function stop() {
        autoScroll.stepValue = 0;
    }

    function scrollOnce() {
        const view = autoScroll.view;
        if (!view)
            return;
        if (autoScroll.orientation === Qt.Horizontal) {
            const last = view.originX + Math.max(view.contentWidth - view.width, 0);
            view.contentX = Math.max(view.originX, Math.min(last, view.contentX + autoScroll.stepValue));
        } else {
            const last = view.originY + Math.max(view.contentHeight - view.height, 0);
            view.contentY = Math.max(view.originY, Math.min(last, view.contentY + autoScroll.stepValue));
        }
    }

    Timer {
        interval: 16
        repeat: true
        running: autoScroll.stepValue !== 0
        onTriggered: autoScroll.scrollOnce()
    }

    DropArea {
        anchors.fill: parent
        onEntered: drag => drag.accepted = drag.hasText
        onPositionChanged: drag => autoScroll.track(drag.x, drag.y)
        onExited: autoScroll.stop()
        // A drop between items changes nothing.
        onDropped: drop => {
            autoScroll.stop();
            drop.accepted = false;
        }
    }
}
