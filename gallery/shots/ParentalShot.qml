import QtQuick
import Ondivo.Shared
import Ondivo.Library
import Ondivo.Parental

// The "Kindersicherung" page filling the window; a shot may open one of its PIN sheets.
Item {
    id: shot

    required property ParentalControl parental
    required property RowList liveGroups
    required property VODCatalogModel movies
    required property VODCatalogModel series

    ParentalSettingsView {
        objectName: "parentalPage"
        anchors.fill: parent
        parental: shot.parental
        liveGroups: shot.liveGroups
        movies: shot.movies
        series: shot.series
    }
}
