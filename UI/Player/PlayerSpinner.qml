pragma ComponentBehavior: Bound

import QtQuick

// The indeterminate progress indicator over a picture: twelve white strokes round a circle, the
// brightest going round one stroke at a time. `scale` enlarges it as a whole. It steps twelve
// times a second rather than turning smoothly: the window is drawn again only at each step, not
// for every frame, which leaves the processor to the decoder while a channel starts.
Item {
    id: spinner

    property bool running: visible

    implicitWidth: 32
    implicitHeight: 32

    Item {
        id: wheel

        property int step: 0

        anchors.fill: parent
        rotation: wheel.step * 30

        Repeater {
            model: 12

            delegate: Rectangle {
                id: stroke

                required property int index

                x: (wheel.width - stroke.width) / 2
                y: 0
                width: 3
                height: wheel.height * 0.28
                radius: 1.5
                color: "white"
                opacity: 0.2 + 0.8 * (stroke.index / 11)
                transform: Rotation {
                    origin.x: 1.5
                    origin.y: wheel.height / 2
                    angle: stroke.index * 30
                }
            }
        }

        Timer {
            interval: 1000 / 12
            repeat: true
            running: spinner.running
            onTriggered: wheel.step = (wheel.step + 1) % 12
        }
    }
}
