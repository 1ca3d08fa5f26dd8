pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// The pill button over the multiview's pictures, always in the dark scheme whatever the program's
// appearance, as the dark glass it lies on: a capsule in that scheme's surface colour, or in its
// foreground when prominent or focused, with an optional symbol before the text. Opaque, so that
// it reads the same over a bright picture as over a dark one. Without text it shows the symbol
// alone.
T.Button {
    id: control

    property bool isProminent: false
    property string symbol: ""
    readonly property bool isHighlighted: isProminent || visualFocus
    readonly property color labelColor: isHighlighted ? Theme.textOnForegroundOf(true) : Theme.inkOf(true)

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Theme.layout.minimumControlHeight,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: text === "" ? 12 : 16
    rightPadding: text === "" ? 12 : 18
    topPadding: 8
    bottomPadding: 8
    font: Theme.smallMedium
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: control.text
    scale: down ? 0.96 : (visualFocus && !Theme.reduceMotion ? Theme.layout.focusScale : 1)

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Row {
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol !== ""
            width: 20
            height: 20
            symbol: control.symbol
            color: control.labelColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text !== ""
            text: control.text
            font: control.font
            color: control.labelColor
            maximumLineCount: 1
        }
    }

    background: Rectangle {
        radius: height / 2
        color: control.isHighlighted ? Theme.foregroundOf(true) : Theme.surfaceOf(true)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.inkOf(true)
            opacity: control.hovered && !control.isHighlighted ? 0.08 : 0
        }

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: control.visualFocus
        }
    }
}
