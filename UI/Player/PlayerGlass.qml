import QtQuick

// The floating panel under white text over a picture. Players draw in the dark appearance
// whatever the program's, so the panel is dark in both: a translucent rounded panel with a
// hairline edge, frosted by opacity alone (Qt Quick has no backdrop blur without a layer).
// Placed behind the panel's content, filling its parent; the owner sets `radius`.
Rectangle {
    anchors.fill: parent
    color: Qt.rgba(0.035, 0.039, 0.039, 0.72)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)
}
