pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Live
import Ondivo.Player
import Ondivo.Theme

// Typing a channel number with the pointer: the digits typed so far over a pad of 1 to 9, 0,
// cancel and confirm. It keeps nothing itself; the model's own commit timer may take the number
// while the pad stays open.
FocusScope {
    id: pad

    required property LiveTVViewModel model

    signal close()
    // A key was pressed with the pointer: the keyboard goes back to the player screen.
    signal keyClicked()

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64
    width: implicitWidth
    height: implicitHeight

    PlayerGlass {
        radius: 32
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 20

        Text {
            objectName: "padDisplay"
            anchors.horizontalCenter: parent.horizontalCenter
            text: pad.model.numberEntry !== "" ? pad.model.numberEntry : "–"
            font.family: Theme.monoFontFamily
            font.pixelSize: Theme.display.pixelSize
            color: "white"
            Accessible.name: pad.model.numberEntry !== "" ? qsTr("Kanalnummer %1").arg(pad.model.numberEntry)
                                                         : qsTr("Kanalnummer eingeben")
        }

        Grid {
            columns: 3
            columnSpacing: 14
            rowSpacing: 14

            Repeater {
                model: [1, 2, 3, 4, 5, 6, 7, 8, 9]

                delegate: PadButton {
                    required property int modelData

                    objectName: "padDigit" + modelData
                    focus: modelData === 1
                    text: modelData
                    onClicked: {
                        pad.model.enterDigit(modelData);
                        pad.keyClicked();
                    }
                }
            }

            PadButton {
                objectName: "padCancel"
                symbol: "xmark"
                Accessible.name: qsTr("Abbrechen")
                onClicked: {
                    pad.model.cancelNumberEntry();
                    pad.close();
                }
            }

            PadButton {
                objectName: "padDigit0"
                text: "0"
                onClicked: {
                    pad.model.enterDigit(0);
                    pad.keyClicked();
                }
            }

            PadButton {
                objectName: "padConfirm"
                symbol: "checkmark"
                isProminent: true
                Accessible.name: qsTr("Bestätigen")
                onClicked: {
                    pad.model.commitNumberEntry();
                    pad.close();
                }
            }
        }
    }
}
