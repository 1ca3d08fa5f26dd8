import QtQuick
import QtQuick.Templates as T
import Ondivo.Shared
import Ondivo.Organization

// "Favoriten & Ordner" on the stack that the settings push it onto, with the name sheet and the
// alert of the main view.
Item {
    id: shot

    required property OrganizationModel organization
    required property RowList liveGroups
    required property RowList movieGroups
    required property RowList seriesGroups

    T.StackView {
        anchors.fill: parent
        initialItem: OrganizationSettingsView {
            organization: shot.organization
            liveGroups: shot.liveGroups
            movieGroups: shot.movieGroups
            seriesGroups: shot.seriesGroups
        }
    }

    OrganizationSheets {
        organization: shot.organization
    }
}
