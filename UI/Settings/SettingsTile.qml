pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// One tile of the settings hub: the page's symbol on a round wash, its title over its subtitle,
// and a chevron. The surface brightens under the pointer, a focused tile trades its
// border for the focus ring and grows a little, a pressed one shrinks.
T.AbstractButton {
    id: tile

    property string symbol: ""
    property string subtitle: ""
    property real iconSize: 40
    property real pad: 14
    // Set by the hub: the tile is the grid's current one while the grid has focus.
    property bool isFocused: false
    readonly property real radius: 12

    implicitHeight: Math.max(tile.iconSize + 2 * tile.pad, tile.implicitContentHeight + 2 * tile.pad)
    padding: tile.pad
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    scale: tile.down ? 0.98 : (tile.isFocused && !Theme.reduceMotion ? 1.04 : 1)
    z: tile.isFocused ? 1 : 0
    Accessible.role: Accessible.Button
    Accessible.name: tile.text + ", " + tile.subtitle

    Behavior on scale {
        NumberAnimation {
            duration: Theme.motion.duration(Theme.motion.standard)
            easing.type: Theme.motion.easingType()
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: tile.radius
            color: Theme.surface
            opacity: tile.hovered ? 1 : 0.85

            Behavior on opacity {
                NumberAnimation {
                    duration: Theme.motion.quick
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: Theme.motion.standardCurve
                }
            }
        }

        Rectangle {
            objectName: "tileBorder"
            anchors.fill: parent
            radius: tile.radius
            color: "transparent"
            border.width: tile.isFocused ? 0 : 1
            border.color: Theme.hairlineColor
        }

        FocusLift {
            anchors.fill: parent
            radius: tile.radius
            isActive: tile.isFocused
            drawsShadow: true
        }
    }

    // Anchored rather than a layout: a layout would give the wrapped subtitle the height of one
    // line.
    // Made at once rather than deferred, since its pieces anchor to each other by id.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitHeight: Math.max(tile.iconSize, texts.height)

        Rectangle {
            id: wash

            anchors.verticalCenter: parent.verticalCenter
            width: tile.iconSize
            height: tile.iconSize
            radius: tile.iconSize / 2
            color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.6)

            Icon {
                anchors.centerIn: parent
                width: Math.round(0.45 * tile.iconSize)
                height: width
                symbol: tile.symbol
                color: Theme.foreground
            }
        }

        Column {
            id: texts

            anchors.left: wash.right
            anchors.leftMargin: 16
            anchors.right: chevron.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                objectName: "tileTitle"
                width: texts.width
                text: tile.text
                font: Theme.bodyMedium
                color: Theme.foreground
                maximumLineCount: 1
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }

            // Whole, on more lines where the column is too narrow for one: the hub gives every
            // tile of the grid the height of the tallest.
            Text {
                objectName: "tileSubtitle"
                width: texts.width
                text: tile.subtitle
                font: Theme.small
                color: Theme.inkSecondary
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                textFormat: Text.PlainText
            }
        }

        Icon {
            id: chevron

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            symbol: "chevron.right"
            color: Theme.inkSecondary
        }
    }
}
