import QtQuick
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Player
import Ondivo.Library

// A library page filling the window, over the shot's catalog of one kind.
Item {
    id: shot

    required property VODCatalogModel catalog
    required property VODPlayerModel player
    required property OrganizationModel organization
    required property ParentalControl parental

    VODBrowseView {
        anchors.fill: parent
        catalog: shot.catalog
        player: shot.player
        organization: shot.organization
        parental: shot.parental
    }
}
