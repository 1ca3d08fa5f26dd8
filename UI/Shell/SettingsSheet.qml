import QtQuick
import Ondivo.Shell
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared

// The settings over the tabs, sized by the window: at most 760 by 760, 80 smaller than the
// window, at least 320 by 280. "Fertig" (Return) closes it.
Sheet {
    id: sheet

    required property MainTabModel tabs
    required property Screens screens

    readonly property size sheetSize: sheet.tabs.settingsSheetSizeFor(sheet.parent ? sheet.parent.width : 0, sheet.parent ? sheet.parent.height : 0)

    objectName: "settingsSheet"
    width: sheetSize.width
    height: sheetSize.height
    padding: 0

    onClosed: sheet.tabs.showsSettings = false

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Return anywhere in the sheet that nothing else takes is "Fertig".
        Keys.onReturnPressed: done.clicked()
        Keys.onEnterPressed: done.clicked()

        Loader {
            objectName: "settingsContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // Made afresh for every opening: what the screen only asks starts anew.
            active: sheet.visible
            sourceComponent: sheet.screens.settings ?? standIn
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16

            Item {
                Layout.fillWidth: true
            }

            PrimaryButtonStyle {
                id: done

                objectName: "settingsDone"
                text: "Fertig"
                focus: true
                onClicked: sheet.close()
            }
        }
    }

    // The sheet's edge drawn again over the content: a page's own background, which reaches
    // the sheet's sides, would otherwise hide the border there.
    Rectangle {
        objectName: "settingsSheetEdge"
        anchors.fill: parent
        radius: Theme.layout.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.16)
    }

    Component {
        id: standIn

        Item {
            BrandTitle {
                x: Theme.layout.pagePadding
                y: Theme.layout.pagePadding
                text: "Einstellungen"
                style: Theme.title1
            }
        }
    }
}
