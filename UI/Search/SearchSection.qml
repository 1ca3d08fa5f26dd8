pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// A row of search results under its title: a horizontal list that makes its entries as they
// scroll into view. Tab enters the row at its current entry; Left and Right move along it.
FocusScope {
    id: section

    property string title: ""
    property alias model: list.model
    property alias delegate: list.delegate
    property alias list: list
    // Entries centred in the row (channels, categories) or hung from its top (posters).
    property bool centresEntries: true
    property real rowHeight: 120

    implicitHeight: heading.implicitHeight + 12 + list.height
    activeFocusOnTab: true

    Text {
        id: heading

        x: 48
        text: section.title
        font: Theme.headline
        color: Theme.ink
    }

    ListView {
        id: list

        y: heading.height + 12
        width: section.width
        height: section.rowHeight + 32
        orientation: ListView.Horizontal
        focus: true
        keyNavigationEnabled: true
        spacing: 24
        leftMargin: 48
        rightMargin: 48
        topMargin: 16
        bottomMargin: 16
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: Math.max(0, width)
        clip: false
    }

    RowWheel {
        anchors.fill: list
        view: list
    }
}
