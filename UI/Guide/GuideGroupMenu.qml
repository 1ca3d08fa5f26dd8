pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shared

// The guide's group menu: one entry per name, titled with it; choosing one reports the name.
ContextMenu {
    id: menu

    // Set each time the menu opens: which groups are allowed depends on locks and hidden groups
    // that the guide does not hear of.
    property list<string> names: []

    signal chosen(string name)

    Instantiator {
        model: menu.names
        delegate: ContextMenuItem {
            required property string modelData

            text: modelData
            onTriggered: menu.chosen(modelData)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object as ContextMenuItem)
        onObjectRemoved: (index, object) => menu.removeItem(object as ContextMenuItem)
    }
}
