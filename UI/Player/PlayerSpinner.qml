pragma ComponentBehavior: Bound

import QtQuick

// The indeterminate progress indicator over a picture: twelve white strokes round a circle, the
// brightest going round. `scale` enlarges it as a whole.
Item {
    id: spinner

    property bool running: visible

    implicitWidth: 32
    implicitHeight: 32

    Item {
        id: wheel
        anchors.fill: parent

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

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
