import QtQuick
import Ondivo.Theme

// A thin progress bar of the home page's cards: a capsule track and, from its leading end, the
// share in the accent colour.
Item {
    id: bar

    property real fraction: 0
    property color trackColor: Qt.rgba(1, 1, 1, 0.25)

    implicitHeight: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.trackColor
    }

    Rectangle {
        objectName: "progressFill"
        width: parent.width * Math.max(0, Math.min(1, bar.fraction))
        height: parent.height
        radius: height / 2
        color: Theme.accent
    }
}
