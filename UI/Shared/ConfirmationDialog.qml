pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// A choice among actions, laid out as every alert: the title and the message from the left, the
// buttons side by side at the bottom right, "Abbrechen" first and the actions after it.
// `actions` holds objects with `text` and, for an action that destroys
// something, `destructive: true`. Focus starts on the cancel button, so Return never destroys
// by accident; Escape cancels.
Sheet {
    id: dialog

    property string title: ""
    property string message: ""
    property var actions: []
    property string cancelText: "Abbrechen"

    signal chosen(int index)
    signal cancelled

    property bool answered: false

    width: Math.min(440, parent ? parent.width - 2 * Theme.layout.pagePadding : 440)

    onAboutToShow: dialog.answered = false
    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: if (!dialog.answered) dialog.cancelled()

    function choose(index: int) {
        dialog.answered = true;
        dialog.close();
        if (index < 0)
            dialog.cancelled();
        else
            dialog.chosen(index);
    }

    // A popup sizes itself by its content only when told to.
    contentHeight: body.implicitHeight

    ColumnLayout {
        id: body

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Theme.layout.spacingMedium

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.title
            font: Theme.headline
            color: Theme.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: text.length > 0
        }

        Text {
            Layout.fillWidth: true
            text: dialog.message
            font: Theme.body
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: text.length > 0
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: Theme.layout.spacingSmall
            spacing: Theme.layout.spacingSmall

            DialogButton {
                id: cancelButton

                objectName: "cancelButton"
                text: dialog.cancelText
                onClicked: dialog.choose(-1)
            }

            Repeater {
                model: dialog.actions

                DialogButton {
                    required property var modelData
                    required property int index

                    objectName: "action" + index
                    text: modelData.text
                    destructive: modelData.destructive === true
                    onClicked: dialog.choose(index)
                }
            }
        }
    }
}
