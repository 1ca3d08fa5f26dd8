import QtQuick
import Ondivo.Theme

// The background of floating panels over video and artwork: a translucent rounded panel in the
// canvas colour with a hairline edge. Qt Quick has no backdrop blur without a layer per item, so
// the panel is frosted by opacity alone. Placed behind the panel's content, filling its parent.
Rectangle {
    anchors.fill: parent
    color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.78)
    border.width: 1
    border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)
}
