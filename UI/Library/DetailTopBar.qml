pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// The bar above a movie or series page: a back button named after the page it returns to, and
// the page's title (the item's name).
Item {
    id: bar

    property string backTitle: ""
    property string title: ""

    signal back

    implicitHeight: 72

    T.AbstractButton {
        id: backButton

        objectName: "backButton"
        x: 48
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: backRow.implicitWidth + 24
        implicitHeight: Theme.layout.minimumControlHeight
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        onClicked: bar.back()
        Keys.onReturnPressed: bar.back()
        Keys.onEnterPressed: bar.back()
        Accessible.name: bar.backTitle

        background: Rectangle {
            radius: height / 2
            color: backButton.hovered || backButton.activeFocus ? Theme.surface : "transparent"

            FocusLift {
                anchors.fill: parent
                radius: parent.radius
                isActive: backButton.activeFocus
            }
        }

        Row {
            id: backRow

            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                symbol: "chevron.left"
                color: Theme.ink
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: bar.backTitle
                font: Theme.bodyMedium
                color: Theme.ink
            }
        }
    }

    Text {
        objectName: "navigationTitle"
        x: backButton.x + backButton.width + 16
        width: parent.width - x - 48
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        font: Theme.title2
        color: Theme.ink
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
