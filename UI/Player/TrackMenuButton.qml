pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// One pull-down menu of tracks: a symbol button that opens the list of its entries, the chosen
// one with a check mark. Entries are TrackMenuEntries' maps (trackID, name, isChecked).
T.AbstractButton {
    id: control

    required property string symbol
    required property string label
    property var entries: []
    // Where the list opens: above the button (at the bottom of a picture) or below it.
    property bool opensUpward: false

    signal chosen(int trackID)

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: control.label
    Accessible.role: Accessible.ButtonMenu

    onClicked: menu.opened ? menu.close() : menu.open()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            width: 26
            height: 26
            symbol: control.symbol
            color: "white"
        }
    }

    background: Rectangle {
        radius: height / 2
        color: "white"
        opacity: control.down ? 0.24 : (control.hovered || menu.opened ? 0.14 : 0)

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: control.visualFocus
        }
    }

    T.Popup {
        id: menu
        objectName: control.objectName + ".menu"
        y: control.opensUpward ? -height - 8 : control.height + 8
        x: control.width - width
        implicitWidth: contentWidth + leftPadding + rightPadding
        implicitHeight: contentHeight + topPadding + bottomPadding
        padding: 8
        // Kept inside the window, also for a button at its edge.
        margins: 8
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

        background: Item {
            PlayerGlass {
                radius: 14
            }
        }

        contentItem: Column {
            spacing: 2

            Repeater {
                model: control.entries

                delegate: TrackMenuEntry {
                    menuName: control.objectName
                    onChosen: trackID => {
                        menu.close();
                        control.chosen(trackID);
                    }
                }
            }
        }
    }
}
