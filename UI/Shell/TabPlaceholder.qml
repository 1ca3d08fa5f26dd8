import QtQuick
import Ondivo.Theme

// The page of a tab whose screen has not been built: its title, nothing else.
Item {
    id: placeholder

    property string title: ""

    ThemeBackground {}

    BrandTitle {
        objectName: "tabTitle"
        x: Theme.layout.pagePadding
        y: Theme.layout.pagePadding
        text: placeholder.title
        style: Theme.display
    }
}
