pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shared
import Ondivo.Organization

// The context menu of a group: move it one place up or down among the groups of its area,
// rename it, hide it. At either end the move changes nothing.
ContextMenu {
    id: groupMenu

    required property OrganizationModel organization
    // The group's name as the provider gives it.
    required property string groupName
    // A GroupArea value.
    required property int area
    // The names of all of the area's groups as the provider lists them.
    required property var groupNames

    entries: Component {
        MenuEntries {
            ContextMenuItem {
                text: "Nach oben schieben"
                onTriggered: groupMenu.organization.moveGroupByName(groupMenu.groupName, groupMenu.area, groupMenu.groupNames, -1)
            }

            ContextMenuItem {
                text: "Nach unten schieben"
                onTriggered: groupMenu.organization.moveGroupByName(groupMenu.groupName, groupMenu.area, groupMenu.groupNames, 1)
            }

            ContextMenuItem {
                objectName: "renameGroupItem"
                text: "Gruppe umbenennen …"
                onTriggered: groupMenu.organization.editGroupName(groupMenu.area, groupMenu.groupName)
            }

            ContextMenuItem {
                text: "Gruppe ausblenden"
                destructive: true
                onTriggered: groupMenu.organization.setGroupHiddenByName(true, groupMenu.groupName, groupMenu.area)
            }
        }
    }
}
