pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization

// One folder, pushed from its row on "Favoriten & Ordner": its channels with their moves and
// removal, then renaming and deleting it. It follows the folder by id, so a rename shows at
// once; deleting it closes the editor once the model is done, whatever the outcome.
FocusScope {
    id: editor

    required property OrganizationModel organization
    required property string folderID
    // False where the host's own bar already shows the title and the way back.
    property bool showsHeader: true
    readonly property string title: folder.name
    // The stack the editor was pushed onto.
    readonly property T.StackView stack: T.StackView.view
    // Layouts made while the stack pushes the editor are laid out only once it is on screen;
    // showing the sections then lays them out.
    property bool isOnScreen: false

    objectName: "folderEditor"

    T.StackView.onActivated: editor.isOnScreen = true
    Component.onCompleted: if (!editor.stack) editor.isOnScreen = true

    // Closes the pushed editor.
    function dismiss() {
        if (editor.stack && editor.stack.currentItem === editor)
            editor.stack.pop();
    }

    FolderChannelList {
        id: folder

        organization: editor.organization
        folderID: editor.folderID
        onDeleted: editor.dismiss()
    }

    ThemeBackground {}

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Theme.layout.spacingLarge
        spacing: Theme.layout.spacingMedium

        PageHeader {
            Layout.fillWidth: true
            Layout.maximumWidth: 760
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: Theme.layout.spacingLarge
            Layout.rightMargin: Theme.layout.spacingLarge
            objectName: "folderTitle"
            visible: editor.showsHeader
            title: folder.name
            stack: editor.stack
            backTitle: "Favoriten & Ordner"
        }

        ScrollingForm {
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true

            FormSection {
                Layout.fillWidth: true
                visible: folder.exists && editor.isOnScreen

                HintRow {
                    objectName: "folderHint"
                    visible: folder.count === 0
                    text: "Leer. Klicke mit der rechten Maustaste auf einen Sender (Tastatur: Menütaste) und wähle «Zu Ordner hinzufügen»."
                }

                Repeater {
                    model: folder

                    FormRow {
                        id: channelRow

                        required property string rowID
                        required property string title

                        objectName: "folderChannel-" + rowID
                        label: title
                        onActivated: channelActions.open()

                        ActionsMenuButton {
                            id: channelActions

                            ContextMenuItem {
                                text: "Nach oben"
                                onTriggered: folder.move(channelRow.rowID, -1)
                            }
                            ContextMenuItem {
                                text: "Nach unten"
                                onTriggered: folder.move(channelRow.rowID, 1)
                            }
                            ContextMenuItem {
                                text: "Aus Ordner entfernen"
                                destructive: true
                                onTriggered: folder.remove(channelRow.rowID)
                            }
                        }
                    }
                }
            }

            FormSection {
                Layout.fillWidth: true
                visible: folder.exists && editor.isOnScreen

                FormRow {
                    objectName: "renameFolder"
                    label: "Ordner umbenennen …"
                    labelColor: Theme.accent
                    onActivated: folder.rename()
                }

                FormRow {
                    objectName: "deleteFolder"
                    label: "Ordner löschen"
                    labelColor: Theme.destructive
                    onActivated: folder.deleteFolder()
                }
            }
        }
    }
}
