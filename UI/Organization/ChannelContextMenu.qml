pragma ComponentBehavior: Bound

import QtQuick
import QtQml.Models
import Ondivo.Shared
import Ondivo.Organization

// The context menu of a channel: watch it in multiview (only with a multiview model), make it a
// favourite or remove it, put it into a folder or a new one, rename it, hide it. The entries
// follow the organization model while the menu is open.
ContextMenu {
    id: channelMenu

    required property OrganizationModel organization
    // The multiview model, or null where the screen offers none. Typed loosely because the
    // multiview area sits above this one.
    property var multiview: null
    required property string channelID

    // Read again whenever the model changes, so that the entry always tells the truth.
    property bool isFavorite: false

    function readFavorite() {
        channelMenu.isFavorite = channelMenu.organization !== null
            && channelMenu.organization.isFavorite(channelMenu.channelID);
    }

    Component.onCompleted: channelMenu.readFavorite()
    onChannelIDChanged: channelMenu.readFavorite()
    onAboutToShow: channelMenu.readFavorite()

    Connections {
        target: channelMenu.organization

        function onRevisionChanged() {
            channelMenu.readFavorite();
        }
    }

    entries: Component {
        MenuEntries {
            ContextMenuItem {
                objectName: "multiviewItem"
                visible: channelMenu.multiview !== null && channelMenu.multiview !== undefined
                text: "Im Multiview ansehen"
                symbol: "rectangle.grid.2x2"
                onTriggered: channelMenu.multiview.presentChannel(channelMenu.channelID)
            }

            ContextMenuItem {
                objectName: "favoriteItem"
                text: channelMenu.isFavorite ? "Aus Favoriten entfernen" : "Zu Favoriten"
                symbol: channelMenu.isFavorite ? "star.slash" : "star"
                onTriggered: channelMenu.organization.toggleFavorite(channelMenu.channelID)
            }

            ContextMenu {
                id: folderMenu

                objectName: "folderMenu"
                title: "Zu Ordner hinzufügen"

                Instantiator {
                    model: channelMenu.organization.folderRows
                    delegate: ContextMenuItem {
                        required property string rowID
                        required property string title

                        text: title
                        onTriggered: channelMenu.organization.addToFolder(channelMenu.channelID, rowID)
                    }
                    onObjectAdded: (index, object) => folderMenu.insertItem(index, object as ContextMenuItem)
                    onObjectRemoved: (index, object) => folderMenu.removeItem(object as ContextMenuItem)
                }

                ContextMenuItem {
                    objectName: "newFolderItem"
                    text: "Ordner anlegen …"
                    onTriggered: channelMenu.organization.startNewFolder(channelMenu.channelID)
                }
            }

            ContextMenuItem {
                objectName: "renameItem"
                text: "Sender umbenennen …"
                onTriggered: channelMenu.organization.editChannelName(channelMenu.channelID)
            }

            ContextMenuItem {
                objectName: "hideItem"
                text: "Ausblenden"
                destructive: true
                onTriggered: channelMenu.organization.setChannelHidden(true, channelMenu.channelID)
            }
        }
    }
}
