import QtQuick
import Ondivo.Theme

// The frame of every shot: the page background, the shot's title and its content below.
Item {
    id: page

    property string title: ""
    default property alias content: body.data

    ThemeBackground {}

    BrandTitle {
        id: heading

        x: Theme.layout.pagePadding
        y: Theme.layout.pagePadding / 2
        text: page.title
        style: Theme.title2
    }

    Item {
        id: body

        anchors.fill: parent
        anchors.margins: Theme.layout.pagePadding
        anchors.topMargin: heading.y + heading.height + Theme.layout.spacingLarge
    }
}
