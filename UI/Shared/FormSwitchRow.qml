import QtQuick
import Ondivo.Theme

// A form row with a switch: Return, Space or a click turn it over and report the new state
// through `toggled`; the owner sets `checked` from its model.
FormRow {
    id: row

    property bool checked: false

    signal toggled(bool checked)

    onActivated: row.toggled(!row.checked)

    Rectangle {
        objectName: "switchTrack"
        width: 44
        height: 26
        radius: height / 2
        color: row.checked ? Theme.orange : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.2)

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            x: row.checked ? parent.width - width - 2 : 2
            y: 2
            color: "#FDFDFC"

            Behavior on x {
                NumberAnimation {
                    duration: Theme.motion.duration(Theme.motion.standard)
                    easing.type: Theme.motion.easingType()
                    easing.bezierCurve: Theme.motion.standardCurve
                }
            }
        }
    }
}
