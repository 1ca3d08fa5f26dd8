import QtQuick
import Ondivo.Theme

// The label of a track menu entry: the check mark's place, then the name on one line.
Row {
    id: label

    property string name: ""
    property bool isChecked: false

    spacing: 10

    Item {
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter

        Icon {
            anchors.fill: parent
            visible: label.isChecked
            symbol: "checkmark"
            color: "white"
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: label.name
        textFormat: Text.PlainText
        font: Theme.body
        color: "white"
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
