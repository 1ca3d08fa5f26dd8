pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// The secondary button: a capsule in the surface colour, or in the foreground colour when
// prominent or focused. The whole capsule is the hit area.
T.Button {
    id: control

    property bool isProminent: false
    // A panel that is dark in either appearance (over a picture) sets it: the button then takes
    // the dark scheme's colours, the prominent one a light capsule.
    property bool darkScheme: Theme.dark
    readonly property bool isHighlighted: isProminent || visualFocus

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Theme.layout.minimumControlHeight,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 18
    rightPadding: 18
    topPadding: 9
    bottomPadding: 9
    font: Theme.bodyMedium
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    scale: down ? 0.96 : (visualFocus && !Theme.reduceMotion ? Theme.layout.focusScale : 1)

    Behavior on scale {
        NumberAnimation {
            duration: Theme.motion.duration(Theme.motion.standard)
            easing.type: Theme.motion.easingType()
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.isHighlighted ? Theme.textOnForegroundOf(control.darkScheme) : Theme.inkOf(control.darkScheme)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: control.isHighlighted ? Theme.foregroundOf(control.darkScheme) : Theme.surfaceOf(control.darkScheme)

        Rectangle {
            objectName: "hoverWash"
            anchors.fill: parent
            radius: parent.radius
            color: Theme.inkOf(control.darkScheme)
            opacity: control.hovered && !control.isHighlighted ? 0.08 : 0

            // Hover follows the pointer at the quick pace even while motion is reduced.
            Behavior on opacity {
                NumberAnimation {
                    duration: Theme.motion.quick
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: Theme.motion.standardCurve
                }
            }
        }

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: control.visualFocus
            drawsShadow: true
        }
    }
}
