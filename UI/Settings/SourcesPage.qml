pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App

// "Quellen": one row per profile, the session's own checked; a row switches to its profile, its
// context menu (right click, the Menu key, Shift+F10) asks for its removal. The removal itself,
// with its confirmation, is the settings screen's.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Quellen"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    objectName: "sourcesPage"

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Quellen"
            footer: "Klicke auf eine Quelle, um zu ihr zu wechseln."

            Repeater {
                model: page.appModel.profileRows

                delegate: FormRow {
                    id: source

                    required property int index
                    required property string rowID
                    required property string title

                    objectName: "sourceRow" + index
                    focus: index === 0
                    label: title
                    Accessible.role: Accessible.Button
                    Accessible.name: title
                    onActivated: page.appModel.selectProfile(source.rowID)
                    Keys.onMenuPressed: menu.openBelow(source)
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                            menu.openBelow(source);
                            event.accepted = true;
                        }
                    }

                    // Over the whole row: the row's own children stand in its trailing slot.
                    MouseArea {
                        parent: source
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: mouse => menu.openAt(source, mouse.x, mouse.y)
                    }

                    Icon {
                        objectName: "activeMark"
                        width: 20
                        height: 20
                        symbol: "checkmark"
                        color: Theme.accent
                        // The session goes before the page when a source is added or removed.
                        visible: page.session !== null && source.rowID === page.session.profileID
                    }

                    ContextMenu {
                        id: menu

                        objectName: "sourceMenu" + source.index

                        ContextMenuItem {
                            objectName: "removeEntry"
                            text: "Entfernen"
                            destructive: true
                            onTriggered: page.removeProfileRequested(source.rowID, source.title)
                        }
                    }
                }
            }

            FormRow {
                objectName: "addSourceRow"
                label: "Quelle hinzufügen"
                labelColor: Theme.accent
                onActivated: page.appModel.requestLogin()
            }

            FormRow {
                objectName: "removeActiveSourceRow"
                visible: page.appModel.profileRows.count >= 2
                label: "Aktive Quelle entfernen"
                labelColor: Theme.destructive
                onActivated: page.removeProfileRequested(page.session.profileID, page.session.profileName)
            }
        }
    }
}
