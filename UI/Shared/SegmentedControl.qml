pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

// One of a few titles side by side, the chosen one filled. Left and Right choose the neighbour,
// a click chooses a segment; the choice is reported through `activated`, and the owner sets
// `currentIndex` from its model.
FocusScope {
    id: control

    // The titles, as a list of strings (a JavaScript array or a model's string list).
    property var model: []
    property int currentIndex: 0

    signal activated(int index)

    implicitWidth: segments.implicitWidth + 8
    implicitHeight: Theme.layout.minimumControlHeight
    activeFocusOnTab: enabled
    opacity: enabled ? 1 : 0.5

    function choose(index: int) {
        if (index >= 0 && index < control.model.length && index !== control.currentIndex)
            control.activated(index);
    }

    Keys.onLeftPressed: control.choose(control.currentIndex - 1)
    Keys.onRightPressed: control.choose(control.currentIndex + 1)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.surface

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: control.activeFocus
        }
    }

    Row {
        id: segments

        anchors.fill: parent
        anchors.margins: 4

        Repeater {
            model: control.model

            Rectangle {
                id: segment

                required property string modelData
                required property int index
                readonly property bool selected: index === control.currentIndex

                objectName: "segment" + index
                width: Math.max(implicitWidth, (segments.width) / Math.max(1, control.model.length))
                implicitWidth: title.implicitWidth + 2 * Theme.layout.cardPadding
                height: segments.height
                radius: height / 2
                color: selected ? Theme.foreground : "transparent"

                Text {
                    id: title

                    anchors.centerIn: parent
                    text: segment.modelData
                    font: Theme.smallMedium
                    color: segment.selected ? Theme.textOnForeground : Theme.ink
                    textFormat: Text.PlainText
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        control.forceActiveFocus(Qt.MouseFocusReason);
                        control.choose(segment.index);
                    }
                }
            }
        }
    }
}
