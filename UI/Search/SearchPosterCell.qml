pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shared
import Ondivo.Library

// A movie or series of the search results in its row: the poster link, focused with the row.
FocusScope {
    id: cell

    required property string rowID
    required property string title
    required property string subtitle
    required property string image
    property bool isSeries: false
    property BackdropState backdrop: null

    signal chosen(string itemID)

    width: link.width
    height: link.height
    focus: ListView.isCurrentItem

    PosterLink {
        id: link

        objectName: (cell.isSeries ? "seriesPoster-" : "moviePoster-") + cell.rowID
        focus: true
        focusPolicy: Qt.ClickFocus
        itemID: cell.rowID
        title: cell.title
        subtitle: cell.subtitle
        posterURL: cell.image
        backdrop: cell.backdrop
        onActivated: id => cell.chosen(id)
    }
}
