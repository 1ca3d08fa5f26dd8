import QtQuick
import Ondivo.Theme

// The focus ring of every focusable control: laid over the control (fill its parent), it draws
// the control's shape grown by 3 on every side while active. `radius` is the control's corner
// radius (half its height for a capsule).
Item {
    id: lift

    property real radius: 0
    property bool isActive: false
    // Taken for the callers' sake; the ring is the same either way.
    property bool drawsShadow: false
    // QML reads a member named "on" plus a capital as a signal handler, hence not "onPastel".
    property bool isOnPastel: false

    Rectangle {
        objectName: "focusRing"
        visible: lift.isActive
        // A stroke centred on the grown outline, as a path would be stroked: Rectangle draws its
        // border inside its bounds.
        readonly property real grow: 3 + Theme.layout.focusRingWidth / 2
        anchors.fill: parent
        anchors.margins: -grow
        radius: lift.radius > 0 ? lift.radius + grow : 0
        color: "transparent"
        border.width: Theme.layout.focusRingWidth
        border.color: lift.isOnPastel ? Theme.focusOnPastel : Theme.orange
    }
}
