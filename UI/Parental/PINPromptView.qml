import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Parental

// The PIN prompt, the content of the sheet the shell shows while parental control asks for the
// PIN. A successful unlock ends the prompt through the model; a wrong PIN empties the field, the
// model's message stays below it and the field keeps the focus. Return in the field does
// nothing: only the button unlocks.
FocusScope {
    id: view

    required property ParentalControl parental
    property string title: qsTr("PIN eingeben")
    // What is typed; never kept beyond this view.
    property string pin: ""

    signal succeeded
    signal cancelled

    implicitWidth: 480
    implicitHeight: layout.implicitHeight

    Component.onCompleted: view.parental.clearError()

    function submit() {
        if (view.parental.unlock(view.pin)) {
            view.pin = "";
            view.succeeded();
        } else {
            view.pin = "";
            field.forceActiveFocus(Qt.OtherFocusReason);
        }
    }

    // Read when drawn, since a lock-out ends without a signal: typing draws it again.
    function canUnlock(typed: string, lockout: date): bool {
        return typed.length > 0 && !view.parental.isLockedOut();
    }

    ColumnLayout {
        id: layout

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Theme.layout.spacingLarge

        BrandTitle {
            text: view.title
            style: Theme.title2
        }

        FormSection {
            Layout.fillWidth: true
            footer: view.parental.errorMessage
            footerColor: Theme.destructive

            Item {
                width: parent.width
                implicitHeight: field.implicitHeight + 2 * Theme.layout.spacingSmall

                BrandFieldStyle {
                    id: field

                    objectName: "pinField"
                    anchors.fill: parent
                    anchors.margins: Theme.layout.spacingSmall
                    focus: true
                    placeholderText: qsTr("PIN")
                    Accessible.name: placeholderText
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText
                    text: view.pin
                    onTextEdited: view.pin = text
                }
            }
        }

        RowLayout {
            spacing: Theme.layout.spacingSmall

            PrimaryButtonStyle {
                objectName: "unlockButton"
                text: qsTr("Entsperren")
                enabled: view.canUnlock(view.pin, view.parental.lockoutUntil)
                onClicked: view.submit()
            }

            PillButtonStyle {
                objectName: "cancelButton"
                text: qsTr("Abbrechen")
                onClicked: {
                    view.pin = "";
                    view.cancelled();
                }
            }
        }
    }
}
