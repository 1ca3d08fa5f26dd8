pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// A form row that picks one of several titles: it shows the current one, and Return, Space or a
// click open the list of them over the window; choosing reports the index through `chosen`, and
// the owner sets `currentIndex` from its model.
FormRow {
    id: row

    property list<string> options: []
    property int currentIndex: -1

    signal chosen(int index)

    value: currentIndex >= 0 && currentIndex < options.length ? options[currentIndex] : ""
    showsChevron: true
    onActivated: picker.open()

    Sheet {
        id: picker

        objectName: "choicePicker"
        width: Math.min(360, parent ? parent.width - 2 * Theme.layout.pagePadding : 360)
        padding: Theme.layout.spacingSmall
        onOpened: {
            const current = list.itemAt(Math.max(0, row.currentIndex));
            if (current)
                current.forceActiveFocus(Qt.TabFocusReason);
        }

        // A popup sizes itself by its content only when told to.
        contentHeight: body.implicitHeight

        ColumnLayout {
            id: body

            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Text {
                Layout.margins: Theme.layout.spacingMedium
                text: row.label
                font: Theme.headline
                color: Theme.ink
                textFormat: Text.PlainText
            }

            Repeater {
                id: list

                model: row.options

                FormRow {
                    id: choice

                    required property string modelData
                    required property int index

                    objectName: "choice" + choice.index
                    Layout.fillWidth: true
                    label: modelData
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
