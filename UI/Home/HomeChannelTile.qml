pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shared
import Ondivo.Organization

// A channel tile of a home row, made from a row of a HomeChannelList: the tile with the channel's
// menu, reporting its logo to the page's backdrop while it has focus.
ChannelTile {
    id: tile

    required property string rowID
    required property string title
    required property string image
    required number
    required hasProgramme
    required programmeTitle
    required programmeStart
    required programmeStop

    property OrganizationModel organization: null
    property var multiview: null
    property BackdropState backdrop: null

    objectName: "tile:" + rowID
    channelID: rowID
    name: title
    logoURL: image
    menu: ChannelContextMenu {
        organization: tile.organization
        multiview: tile.multiview
        channelID: tile.rowID
    }

    BackdropReporter {
        url: tile.image
        isFocused: tile.activeFocus
        backdrop: tile.backdrop
    }
}
