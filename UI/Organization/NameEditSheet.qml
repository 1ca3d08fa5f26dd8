import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared

// The sheet that asks for a name: a title, one field "Name", a footnote when an empty name
// brings the provider's name back, and "Sichern" and "Abbrechen". It saves the text as typed;
// trimming is the model's.
Sheet {
    id: sheet

    property string title: ""
    property bool allowsEmpty: false
    property alias name: field.text
    // Whether "Sichern" takes the current name; the model's rule decides.
    property bool canSave: true

    signal save(string name)
    signal cancel

    width: Math.min(480, parent ? parent.width - 2 * Theme.layout.pagePadding : 480)
    contentHeight: body.implicitHeight

    onOpened: field.forceActiveFocus(Qt.TabFocusReason)

    ColumnLayout {
        id: body

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Theme.layout.spacingMedium

        Text {
            objectName: "sheetTitle"
            Layout.fillWidth: true
            text: sheet.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
        }

        FormSection {
            Layout.fillWidth: true
            footer: sheet.allowsEmpty ? "Leer lassen, um den Originalnamen wiederherzustellen." : ""

            // A form row: the field's label at its left, the field taking the rest.
            RowLayout {
                width: parent.width
                height: implicitHeight + 2 * Theme.layout.spacingSmall
                spacing: Theme.layout.spacingMedium

                Text {
                    objectName: "nameLabel"
                    Layout.leftMargin: Theme.layout.cardPadding
                    text: "Name"
                    font: Theme.body
                    color: Theme.ink
                    textFormat: Text.PlainText
                }

                BrandFieldStyle {
                    id: field

                    objectName: "nameField"
                    Layout.fillWidth: true
                    Layout.rightMargin: Theme.layout.spacingSmall
                    placeholderText: "Name"
                    Accessible.name: "Name"
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.layout.spacingSmall

            DialogButton {
                objectName: "saveButton"
                text: "Sichern"
                enabled: sheet.canSave
                onClicked: sheet.save(field.text)
            }

            DialogButton {
                objectName: "cancelButton"
                text: "Abbrechen"
                onClicked: sheet.cancel()
            }
        }
    }
}
