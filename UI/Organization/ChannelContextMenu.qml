pragma ComponentBehavior: Bound

import QtQuick
import QtQml.Models
import Ondivo.Shared
import Ondivo.Organization

// The context menu of a channel: watch it in multiview (only with a multiview model), make it a
// favourite or remove it, put it into a folder or a new one, rename it, hide it. The entries
// follow the organization model while the menu is open.
ContextMenu {
    id: menu

    required property OrganizationModel organization
    // The multiview model, or null where the screen offers none. Typed loosely because the
    // multiview area sits above this one.
    property var multiview: null
    required property string channelID

    readonly property bool isFavorite: organization.revision >= 0 && organization.isFavorite(channelID)

    ContextMenuItem {
        objectName: "multiviewItem"
        visible: menu.multiview !== null && menu.multiview !== undefined
        text: "Im Multiview ansehen"
        symbol: "rectangle.grid.2x2"
        onTriggered: menu.multiview.presentChannel(menu.channelID)
    }

    ContextMenuItem {
        objectName: "favoriteItem"
        text: menu.isFavorite ? "Aus Favoriten entfernen" : "Zu Favoriten"
        symbol: menu.isFavorite ? "star.slash" : "star"
        onTriggered: menu.organization.toggleFavorite(menu.channelID)
    }

    ContextMenu {
        id: folderMenu

        objectName: "folderMenu"
        title: "Zu Ordner hinzufügen"

        Instantiator {
            model: menu.organization.folderRows
            delegate: ContextMenuItem {
                required property string rowID
                required property string title

                text: title
                onTriggered: menu.organization.addToFolder(menu.channelID, rowID)
            }
            onObjectAdded: (index, object) => folderMenu.insertItem(index, object as ContextMenuItem)
            onObjectRemoved: (index, object) => folderMenu.removeItem(object as ContextMenuItem)
        }

        ContextMenuItem {
            objectName: "newFolderItem"
            text: "Ordner anlegen …"
            onTriggered: menu.organization.startNewFolder(menu.channelID)
        }
    }

    ContextMenuItem {
        objectName: "renameItem"
        text: "Sender umbenennen …"
        onTriggered: menu.organization.editChannelName(menu.channelID)
    }

    ContextMenuItem {
        objectName: "hideItem"
        text: "Ausblenden"
        destructive: true
        onTriggered: menu.organization.setChannelHidden(true, menu.channelID)
    }
}
