import QtQuick
import Ondivo.Theme

// What the window shows when the program's stores could not be opened: the failure text alone.
Item {
    id: failure

    property string text: ""

    ThemeBackground {}

    Text {
        objectName: "storeFailure"
        anchors.fill: parent
        anchors.margins: 40
        text: failure.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Theme.body
        color: Theme.ink
    }
}
