import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Guide

// The programme guide filling the window, as the live tab shows it, over a real published guide.
Item {
    id: shot

    required property GuideViewModel model
    required property EPGModel epg
    required property OrganizationModel organization
    required property ParentalControl parental
    required property ViewClock clock

    ThemeBackground {}

    GuideView {
        objectName: "guideView"
        anchors.fill: parent
        focus: true
        model: shot.model
        epg: shot.epg
        organization: shot.organization
        parental: shot.parental
        clock: shot.clock
    }
}
