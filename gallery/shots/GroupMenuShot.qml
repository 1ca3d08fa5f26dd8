import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization

// A group's menu opened by the keyboard on a focused group.
ShotPage {
    id: page

    title: "GroupContextMenu"

    required property OrganizationModel organization

    PillButtonStyle {
        id: group

        objectName: "focused"
        text: "Sport"
        Keys.onMenuPressed: groupMenu.openBelow(group)

        GroupContextMenu {
            id: groupMenu

            objectName: "menu"
            organization: page.organization
            groupName: "Sport"
            area: GroupArea.Live
            groupNames: ["Sport", "Nachrichten", "Kinder"]
        }
    }
}
