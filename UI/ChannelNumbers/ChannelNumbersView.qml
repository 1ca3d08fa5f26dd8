pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Live
import Ondivo.Organization
import Ondivo.ChannelNumbers

// The "Kanalnummern" page of the settings: find a channel by name and give it a number (a number
// that another channel holds is swapped between the two), or renumber every channel from 1, group
// by group in the user's order. Nothing shows until the user types.
FocusScope {
    id: view

    required property LiveTVViewModel live
    required property OrganizationModel organization
    // False where the host's own bar already shows the title.
    property bool showsHeader: true
    readonly property string title: qsTr("Kanalnummern")

    // The channel whose number the dialog edits; empty while the dialog is closed.
    property string editingID: ""

    function beginEditing(channelID: string, number: int): void {
        view.editingID = channelID;
        numberField.text = number > 0 ? String(number) : "";
        numberDialog.open();
    }

    function saveNumber(): void {
        // The channel and the text go into the save before the dialog closes.
        numberModel.startSave(view.editingID, numberField.text);
        numberDialog.close();
    }

    ChannelNumbersModel {
        id: numberModel

        live: view.live
        organization: view.organization
    }

    ThemeBackground {}

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 2 * Theme.layout.spacingLarge
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // The column of the other list and settings pages: at most 760 wide, centred.
        ColumnLayout {
            id: page

            objectName: "formColumn"
            x: Math.max(Theme.layout.spacingLarge, (scroller.width - width) / 2)
            y: Theme.layout.spacingLarge
            width: Math.min(760, scroller.width - 2 * Theme.layout.spacingLarge)
            spacing: Theme.layout.spacingLarge + 8

            BrandTitle {
                visible: view.showsHeader
                text: view.title
                style: Theme.title1
            }

            BrandFieldStyle {
                id: searchField

                objectName: "searchField"
                Layout.fillWidth: true
                focus: true
                placeholderText: qsTr("Sender suchen")
                Accessible.name: placeholderText
                onTextEdited: numberModel.startSearch(searchField.text)
                onAccepted: numberModel.startSearch(searchField.text)
                Keys.onDownPressed: resultRows.itemAt(0)?.forceActiveFocus(Qt.TabFocusReason)
            }

            FormSection {
                objectName: "resultsSection"
                Layout.fillWidth: true
                footer: numberModel.message.length > 0 ? numberModel.message
                                                      : qsTr("Ist eine Nummer vergeben, tauschen beide Sender ihre Nummern.")
                footerColor: numberModel.messageIsFailure ? Theme.destructive : Theme.inkSecondary

                Repeater {
                    id: resultRows

                    model: numberModel.results

                    delegate: FocusScope {
                        id: resultRow

                        required property string rowID
                        required property string title
                        required property int number
                        required property int index

                        objectName: "result_" + resultRow.rowID
                        width: parent ? parent.width : 0
                        implicitHeight: Theme.layout.minimumControlHeight + Theme.layout.spacingSmall
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: resultRow.number + " " + resultRow.title

                        Keys.onReturnPressed: view.beginEditing(resultRow.rowID, resultRow.number)
                        Keys.onEnterPressed: view.beginEditing(resultRow.rowID, resultRow.number)
                        Keys.onSpacePressed: view.beginEditing(resultRow.rowID, resultRow.number)
                        Keys.onUpPressed: resultRow.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        Keys.onDownPressed: resultRow.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 2
                            radius: Theme.layout.cornerRadius / 2 - 2
                            color: Theme.ink
                            opacity: resultRow.activeFocus ? 0.08 : 0
                        }

                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                resultRow.forceActiveFocus(Qt.MouseFocusReason);
                                view.beginEditing(resultRow.rowID, resultRow.number);
                            }
                        }

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: Theme.layout.cardPadding
                            anchors.rightMargin: Theme.layout.cardPadding
                            spacing: Theme.layout.spacingMedium

                            Text {
                                objectName: "number"
                                Layout.minimumWidth: 56
                                horizontalAlignment: Text.AlignRight
                                text: resultRow.number > 0 ? String(resultRow.number) : "–"
                                font.family: Theme.monoFontFamily
                                font.pixelSize: Theme.body.pixelSize
                                color: Theme.inkSecondary
                                textFormat: Text.PlainText
                            }

                            Text {
                                Layout.fillWidth: true
                                text: resultRow.title
                                font: Theme.body
                                color: Theme.ink
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                        }

                        FocusLift {
                            anchors.fill: parent
                            radius: Theme.layout.cornerRadius / 2
                            isActive: resultRow.activeFocus
                        }
                    }
                }
            }

            FormSection {
                Layout.fillWidth: true
                footer: qsTr("Alle Sender werden ab 1 neu nummeriert, Gruppe für Gruppe in deiner Reihenfolge.")

                FormRow {
                    objectName: "renumberRow"
                    label: qsTr("Neu nummerieren nach Gruppen")
                    labelColor: Theme.destructive
                    onActivated: renumberConfirmation.open()
                }
            }
        }
    }

    Sheet {
        id: numberDialog

        objectName: "numberDialog"
        width: Math.min(420, view.width - 2 * Theme.layout.pagePadding)
        contentHeight: dialogBody.implicitHeight
        onOpened: numberField.forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            view.editingID = "";
            searchField.forceActiveFocus(Qt.OtherFocusReason);
        }

        ColumnLayout {
            id: dialogBody

            anchors.left: parent.left
            anchors.right: parent.right
            spacing: Theme.layout.spacingMedium

            Text {
                Layout.fillWidth: true
                text: qsTr("Kanalnummer")
                font: Theme.headline
                color: Theme.ink
                textFormat: Text.PlainText
            }

            BrandFieldStyle {
                id: numberField

                objectName: "numberField"
                Layout.fillWidth: true
                placeholderText: qsTr("Nummer")
                Accessible.name: placeholderText
                inputMethodHints: Qt.ImhDigitsOnly
                onAccepted: view.saveNumber()
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.layout.spacingSmall

                DialogButton {
                    objectName: "saveNumberButton"
                    text: qsTr("Speichern")
                    onClicked: view.saveNumber()
                }

                DialogButton {
                    objectName: "cancelNumberButton"
                    text: qsTr("Abbrechen")
                    onClicked: numberDialog.close()
                }
            }
        }
    }

    ConfirmationDialog {
        id: renumberConfirmation

        objectName: "renumberConfirmation"
        title: qsTr("Alle Sender neu nummerieren?")
        message: qsTr("Eigene Nummern gehen verloren.")
        actions: [{ text: qsTr("Neu nummerieren"), destructive: true }]
        onChosen: numberModel.startRenumber()
    }
}
