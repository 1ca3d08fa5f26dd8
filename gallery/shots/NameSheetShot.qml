import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization

// The name sheet renaming a channel: it starts with the name shown and says that an empty name
// brings the provider's back.
ShotPage {
    id: page

    title: "NameEditSheet"

    required property OrganizationModel organization

    ChannelTile {
        channelID: "srf1"
        name: "Das Erste"
        number: 7
    }

    OrganizationSheets {
        organization: page.organization
        Component.onCompleted: page.organization.editChannelName("srf1")
    }
}
