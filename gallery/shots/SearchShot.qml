import QtQuick
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Player
import Ondivo.Live
import Ondivo.Library
import Ondivo.Search

// The search tab filling the window, over a session's models.
Item {
    id: shot

    required property SearchModel model
    required property LiveTVViewModel live
    required property VODCatalogModel movies
    required property VODCatalogModel series
    required property VODPlayerModel player
    required property ParentalControl parental
    required property OrganizationModel organization
    required property ViewClock now
    required property var zone

    SearchView {
        anchors.fill: parent
        model: shot.model
        live: shot.live
        movies: shot.movies
        series: shot.series
        player: shot.player
        parental: shot.parental
        organization: shot.organization
        now: shot.now
        zone: shot.zone
    }
}
