import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared

// The components that Loaders make here read this file's ids: with bound components, which
// would make that qualified, Qt 6.4 refuses a Loader's component from another file, so those
// lines carry a qmllint directive instead.

// A sheet whose content is a screen's slot; until the screen fills it, the sheet shows its title
// and a button that closes it.
Sheet {
    id: sheet

    property Component content: null
    property string title: ""
    // A sheet of a few rows is only as tall as its content once the screen fills it.
    property bool fitsContent: false
    readonly property real room: Math.min(520, parent ? parent.height - 2 * Theme.layout.pagePadding : 520)

    width: Math.min(560, parent ? parent.width - 2 * Theme.layout.pagePadding : 560)
    height: sheet.fitsContent && sheet.content
            ? Math.min(sheet.room, slot.implicitHeight + sheet.topPadding + sheet.bottomPadding) : sheet.room

    Loader {
        id: slot

        anchors.fill: parent
        focus: true
        sourceComponent: sheet.content ?? standIn
    }

    Component {
        id: standIn

        ColumnLayout {
            spacing: Theme.layout.spacingLarge

            BrandTitle {
                text: sheet.title // qmllint disable unqualified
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
                onClicked: sheet.close() // qmllint disable unqualified
            }
        }
    }
}
