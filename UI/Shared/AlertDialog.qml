import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// An alert: a title, a message and one or two buttons side by side. The default button holds
// focus when the alert opens, so Return takes it: the confirming one, unless confirming destroys
// something, in which case the cancelling one. Escape cancels.
Sheet {
    id: alert

    property string title: ""
    property string message: ""
    property string confirmText: "OK"
    // Empty for an alert with one button.
    property string cancelText: ""
    property bool destructive: false

    signal accepted
    signal cancelled

    width: Math.min(440, parent ? parent.width - 2 * Theme.layout.pagePadding : 440)

    onOpened: (alert.destructive && cancelButton.visible ? cancelButton : confirmButton).forceActiveFocus(Qt.TabFocusReason)
    onClosed: if (!alert.answered) alert.cancelled()
    onAboutToShow: alert.answered = false

    property bool answered: false

    function answer(confirmed: bool) {
        alert.answered = true;
        alert.close();
        if (confirmed)
            alert.accepted();
        else
            alert.cancelled();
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
            text: alert.title
            font: Theme.headline
            color: Theme.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: text.length > 0
        }

        Text {
            Layout.fillWidth: true
            text: alert.message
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
                visible: alert.cancelText.length > 0
                text: alert.cancelText
                onClicked: alert.answer(false)
            }

            DialogButton {
                id: confirmButton

                objectName: "confirmButton"
                text: alert.confirmText
                destructive: alert.destructive
                onClicked: alert.answer(true)
            }
        }
    }
}
