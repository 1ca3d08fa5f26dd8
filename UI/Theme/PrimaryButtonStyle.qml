pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// The program's main call to action: a filled capsule in the foreground colour.
T.Button {
    id: control

    // For an action that destroys something: the capsule takes the destructive colour.
    property bool isDestructive: false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Theme.layout.minimumControlHeight,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.layout.buttonPaddingHorizontal
    rightPadding: Theme.layout.buttonPaddingHorizontal
    topPadding: Theme.layout.buttonPaddingVertical
    bottomPadding: Theme.layout.buttonPaddingVertical
    font: Theme.bodyMedium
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
        color: control.isDestructive ? Theme.textOnDestructive : Theme.textOnForeground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: control.isDestructive ? Theme.destructiveFill : Theme.foreground

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: control.visualFocus
            drawsShadow: true
        }
    }
}
