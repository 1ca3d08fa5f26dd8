import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// Reordering by drag for one item of a list or a row: fill the item with it. The item can be
// dragged, carrying its id as DragReorder's plain-text payload, and takes drops of the other
// items of the same list, drawing the orange drop indicator at its leading edge (top edge in a
// vertical list) while one is over it. A drop that counts (DragReorder) reports both the dragged
// id and the move as list row offsets; a drop on the item itself, a text without the prefix or
// an id outside the list is taken and changes nothing.
Item {
    id: reorderItem

    // The list's rules and ids, one object shared by all its items; null turns reordering off.
    property DragReorder reorder: null
    property string itemID: ""
    property int orientation: Qt.Horizontal
    // The indicator's length across the list's direction, and how far it sits before the item.
    property real indicatorLength: height
    property real indicatorGap: 14
    // What the platform shows under the pointer while dragging, made for each drag; the item
    // itself when null.
    property Component preview: null
    property ReorderAutoScroll autoScroll: null
    // The item whose presses start a drag; this item when null. A button that this item lies in
    // must be named here: Qt 6.4 keeps a press that comes through the window system from a
    // button whose child holds the drag handler, so the button would never be clicked.
    property Item pressArea: null
    readonly property bool isTargeted: targeted
    // The handler lives on the press area, which a list may destroy before this item.
    readonly property bool isDragging: dragHandler ? dragHandler.active : false

    // Set while an accepted drag is over the item.
    property bool targeted: false

    signal dropped(string draggedID)
    signal moved(int source, int destination)

    enabled: reorder !== null

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.MoveAction
    Drag.proposedAction: Qt.MoveAction
    Drag.mimeData: reorderItem.reorder ? {
        "text/plain": reorderItem.reorder.payload(reorderItem.itemID)
    } : ({})
    Drag.hotSpot.x: width / 2
    Drag.hotSpot.y: height / 2

    // Drops arrive from the platform's drag: a drag of this program is already on the main
    // thread, and a drag from elsewhere reaches the window as an event there too.
    function take(text: string) {
        if (!reorderItem.reorder)
            return;
        const dragged = reorderItem.reorder.droppedID(text, reorderItem.itemID);
        if (dragged.length === 0)
            return;
        const move = reorderItem.reorder.move(dragged, reorderItem.itemID);
        reorderItem.dropped(dragged);
        if (move.length === 2)
            reorderItem.moved(move[0], move[1]);
    }

    function startDrag() {
        const source = reorderItem.preview ? reorderItem.preview.createObject(reorderItem, {
            "visible": false
        }) as Item : null;
        if (!source) {
            reorderItem.Drag.active = true;
            return;
        }
        const grabbed = source.grabToImage(result => {
            source.destroy();
            reorderItem.Drag.imageSource = result.url;
            if (dragHandler.active)
                reorderItem.Drag.active = true;
        });
        if (!grabbed) {
            source.destroy();
            reorderItem.Drag.active = true;
        }
    }

    DragHandler {
        id: dragHandler

        parent: reorderItem.pressArea ?? reorderItem
        target: null
        enabled: reorderItem.reorder !== null
        onActiveChanged: {
            if (active)
                reorderItem.startDrag();
            else
                reorderItem.Drag.active = false;
        }
    }

    DropArea {
        id: dropArea

        objectName: "reorderDropArea"
        anchors.fill: parent
        enabled: reorderItem.reorder !== null
        onEntered: drag => {
            drag.accepted = drag.hasText;
            reorderItem.targeted = drag.accepted;
            if (drag.accepted)
                drag.action = Qt.MoveAction;
        }
        onPositionChanged: drag => {
            drag.action = Qt.MoveAction;
            if (reorderItem.autoScroll && reorderItem.autoScroll.view) {
                const point = dropArea.mapToItem(reorderItem.autoScroll.view, drag.x, drag.y);
                reorderItem.autoScroll.track(point.x, point.y);
            }
        }
        onExited: {
            reorderItem.targeted = false;
            if (reorderItem.autoScroll)
                reorderItem.autoScroll.stop();
        }
        onDropped: drop => {
            reorderItem.targeted = false;
            if (reorderItem.autoScroll)
                reorderItem.autoScroll.stop();
            if (!drop.hasText) {
                drop.accepted = false;
                return;
            }
            drop.accept(Qt.MoveAction);
            reorderItem.take(drop.text);
        }
    }

    Rectangle {
        objectName: "dropIndicator"
        readonly property bool horizontal: reorderItem.orientation === Qt.Horizontal

        x: horizontal ? -reorderItem.indicatorGap : 0
        y: horizontal ? 0 : -reorderItem.indicatorGap
        width: horizontal ? 4 : reorderItem.indicatorLength
        height: horizontal ? reorderItem.indicatorLength : 4
        radius: 2
        color: Theme.orange
        opacity: reorderItem.isTargeted ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
    }
}
