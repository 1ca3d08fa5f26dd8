import QtQuick
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Settings
import Ondivo.Live

// The live tab as the window shows it, over a profile of fixture channels.
Item {
    id: shot

    required property LiveTVViewModel model
    required property ParentalControl parental
    required property OrganizationModel organization
    required property SettingsModel settings
    required property ViewClock clock

    LiveTVView {
        anchors.fill: parent
        model: shot.model
        parental: shot.parental
        organization: shot.organization
        settings: shot.settings
        clock: shot.clock
    }
}
