import QtQuick
import Ondivo.Shared
import Ondivo.Organization

// The context menu of a group: move it one place up or down among the groups of its area,
// rename it, hide it. At either end the move changes nothing.
ContextMenu {
    id: menu

    required property OrganizationModel organization
    // The group's name as the provider gives it.
    required property string groupName
    // A GroupArea value.
    required property int area
    // The names of all of the area's groups as the provider lists them.
    required property var groupNames

    ContextMenuItem {
        text: "Nach oben schieben"
        onTriggered: menu.organization.moveGroupByName(menu.groupName, menu.area, menu.groupNames, -1)
    }

    ContextMenuItem {
        text: "Nach unten schieben"
        onTriggered: menu.organization.moveGroupByName(menu.groupName, menu.area, menu.groupNames, 1)
    }

    ContextMenuItem {
        text: "Gruppe umbenennen …"
        onTriggered: menu.organization.editGroupName(menu.area, menu.groupName)
    }

    ContextMenuItem {
        text: "Gruppe ausblenden"
        destructive: true
        onTriggered: menu.organization.setGroupHiddenByName(true, menu.groupName, menu.area)
    }
}
