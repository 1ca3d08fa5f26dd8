pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// A choice among actions, stacked, with "Abbrechen" below them. `actions` holds objects with
// `text` and, for an action that destroys something, `destructive: true`. Focus starts on the
// cancel button, so Return never destroys by accident; Escape cancels.
Sheet {
    id: dialog

    property string title: ""
    property string message: ""
    property var actions: []
    property string cancelText: "Abbrechen"

    signal chosen(int index)
    signal cancelled

    property bool answered: false

    width: Math.min(400, parent ? parent.width - 2 * Theme.layout.pagePadding : 400)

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
        spacing: Theme.layout.spacingSmall

        Text {
            Layout.fillWidth: true
            text: dialog.title
            font: Theme.headline
            color: Theme.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: text.length > 0
        }

        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: Theme.layout.spacingSmall
            text: dialog.message
            font: Theme.small
            color: Theme.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: text.length > 0
        }

        Repeater {
            model: dialog.actions

            DialogButton {
                required property var modelData
                required property int index

                objectName: "action" + index
                Layout.fillWidth: true
                text: modelData.text
                destructive: modelData.destructive === true
                onClicked: dialog.choose(index)
            }
        }

        DialogButton {
            id: cancelButton

            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.topMargin: Theme.layout.spacingSmall
            text: dialog.cancelText
            onClicked: dialog.choose(-1)
        }
    }
}
