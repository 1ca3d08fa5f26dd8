pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

// A soft shadow under artwork without a blur or a layer: a few translucent rounded rectangles,
// each a little larger and lower than the last. Place it before the artwork, filling the same
// frame; `radius` is the artwork's corner radius.
Item {
    id: shadow

    property real radius: 0

    Repeater {
        model: 4

        Rectangle {
            required property int index
            readonly property real spread: 2 + 3 * index

            x: -spread / 2
            y: spread / 2 + 2
            width: shadow.width + spread
            height: shadow.height + spread
            radius: shadow.radius + spread / 2
            color: "black"
            opacity: Theme.dark ? 0.16 - 0.03 * index : 0.07 - 0.012 * index
        }
    }
}
