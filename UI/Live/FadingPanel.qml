import QtQuick
import Ondivo.Player
import Ondivo.Theme

// A floating panel over the picture that fades in and out with `shown`, on the standard curve in
// 0.2 s, or at once while motion is reduced. Its children lie on the dark glass.
Item {
    id: panel

    property bool shown: false
    property real radius: 20
    default property alias content: body.data

    width: implicitWidth
    height: implicitHeight
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.motion.standard
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }

    PlayerGlass {
        radius: panel.radius
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
