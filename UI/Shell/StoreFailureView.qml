import QtQuick
import Ondivo.Theme

// What the window shows when the program's stores could not be opened: what failed, and below it
// what the user can do about it.
Item {
    id: failure

    property string text: ""
    property string advice: ""

    ThemeBackground {}

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * 40, 640)
        spacing: Theme.layout.spacingMedium

        Text {
            objectName: "storeFailure"
            width: parent.width
            text: failure.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.headline
            color: Theme.ink
        }

        Text {
            objectName: "storeFailureAdvice"
            width: parent.width
            visible: text.length > 0
            text: failure.advice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.body
            color: Theme.inkSecondary
        }
    }
}
