pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondivo.Theme

// A form row that picks one of several titles: it shows the current one, and Return, Space or a
// click open the list of them over the window, with the current one checked, focused and in
// view; a long list scrolls within the sheet the row stands in (or the window), never past it. Choosing reports the index through
// `chosen`, and the owner sets `currentIndex` from its model.
FormRow {
    id: row

    property list<string> options: []
    property int currentIndex: -1
    // The name of the opened list, for finding it among several pickers.
    property string pickerName: "choicePicker"

    signal chosen(int index)

    value: currentIndex >= 0 && currentIndex < options.length ? options[currentIndex] : ""
    showsChevron: true
    onActivated: picker.open()

    // The height the list may take: inside the sheet that holds the row, else inside the window.
    function roomForPicker(): real {
        const overlay = row.T.Overlay.overlay;
        let room = (overlay ? overlay.height : 600) - 2 * Theme.layout.pagePadding;
        for (let item = row; item && overlay; item = item.parent) {
            if (item.parent === overlay) {
                room = Math.min(room, item.height - 2 * Theme.layout.spacingLarge);
                break;
            }
        }
        return Math.max(0, room);
    }

    Sheet {
        id: picker

        property real room: 600

        objectName: row.pickerName
        width: Math.min(360, parent ? parent.width - 2 * Theme.layout.pagePadding : 360)
        padding: Theme.layout.spacingSmall
        height: Math.min(picker.implicitHeight, picker.room)
        onAboutToShow: picker.room = row.roomForPicker()
        onOpened: {
            // The list lays out its rows only now that it is shown.
            list.forceLayout();
            picker.focusChoice(Math.max(0, row.currentIndex), ListView.Center);
        }
        // Back to the row, whether a choice or Escape closed the list.
        onClosed: row.forceActiveFocus(Qt.PopupFocusReason)

        function focusChoice(index: int, mode: int) {
            if (index < 0 || index >= list.count)
                return;
            list.positionViewAtIndex(index, mode);
            const item = list.itemAtIndex(index);
            if (item)
                item.forceActiveFocus(Qt.TabFocusReason);
        }

        // A popup sizes itself by its content only when told to.
        contentHeight: body.implicitHeight

        ColumnLayout {
            id: body

            anchors.fill: parent
            spacing: 0

            Text {
                id: heading

                Layout.margins: Theme.layout.spacingMedium
                text: row.label
                font: Theme.headline
                color: Theme.ink
                textFormat: Text.PlainText
            }

            ListView {
                id: list

                objectName: row.pickerName + "List"
                Layout.fillWidth: true
                // As tall as its rows; the sheet's height takes what does not fit.
                Layout.fillHeight: true
                Layout.preferredHeight: contentHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: row.options

                delegate: FormRow {
                    id: choice

                    required property string modelData
                    required property int index

                    objectName: "choice" + choice.index
                    width: ListView.view.width
                    label: modelData
                    // The list makes the rows it scrolls to, which the focus chain does not know yet.
                    movesItself: true
                    onMoveRequested: forward => picker.focusChoice(choice.index + (forward ? 1 : -1), ListView.Contain)
                    onActivated: {
                        picker.close();
                        row.chosen(choice.index);
                    }

                    Icon {
                        width: 20
                        height: 20
                        symbol: "checkmark"
                        color: Theme.orange
                        visible: choice.index === row.currentIndex
                    }
                }
            }
        }
    }
}
