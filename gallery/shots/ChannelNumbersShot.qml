import QtQuick
import Ondivo.Live
import Ondivo.Organization
import Ondivo.ChannelNumbers

// The "Kanalnummern" page filling the window, over the channels of a real published guide.
Item {
    id: shot

    required property LiveTVViewModel live
    required property OrganizationModel organization

    ChannelNumbersView {
        anchors.fill: parent
        focus: true
        live: shot.live
        organization: shot.organization
    }
}
