import QtQuick
import Ondivo.Shared
import Ondivo.Organization

// A tile's menu opened by the keyboard, with its folder submenu open.
ShotPage {
    id: page

    title: "ChannelContextMenu"

    required property OrganizationModel organization

    ChannelTile {
        objectName: "focused"
        channelID: "srf1"
        name: "Kanal Eins"
        number: 7
        menu: ChannelContextMenu {
            objectName: "menu"
            organization: page.organization
            channelID: "srf1"
        }
    }
}
