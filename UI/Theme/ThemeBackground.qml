import QtQuick
import Ondivo.Theme

// The page background; placed behind a screen's content, filling its parent.
Rectangle {
    anchors.fill: parent
    color: Theme.canvas
}
