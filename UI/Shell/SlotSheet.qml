import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared

// A sheet whose content is a screen's slot; until the screen fills it, the sheet shows its title
// and a button that closes it.
Sheet {
    id: sheet

    property Component content: null
    property string title: ""

    width: Math.min(560, parent ? parent.width - 2 * Theme.layout.pagePadding : 560)
    height: Math.min(520, parent ? parent.height - 2 * Theme.layout.pagePadding : 520)

    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: sheet.content ?? standIn
    }

    Component {
        id: standIn

        ColumnLayout {
            spacing: Theme.layout.spacingLarge

            BrandTitle {
                text: sheet.title
                style: Theme.title1
            }

            Item {
                Layout.fillHeight: true
            }

            PillButtonStyle {
                objectName: "sheetCancel"
                Layout.alignment: Qt.AlignRight
                text: "Abbrechen"
                focus: true
                onClicked: sheet.close()
            }
        }
    }
}
