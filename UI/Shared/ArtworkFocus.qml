pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

// The focus and hover look of artwork (channel tiles, cards): the artwork, given as this item's
// children, lifts (scale 1.04 focused, 1.03 hovered), casts a shadow, shows the focus ring and,
// when `caption` is set, a caption in a dark capsule at its bottom leading corner. All of it
// eases over 0.2 s on the standard curve; with reduced motion nothing scales or animates.
// The shadow is a few layered rectangles, not a blur, so that a row of many tiles scrolls freely.
// A list shows hundreds of these at once: the lift eases two numbers, from which scale, shadow
// and capsule follow, and the capsule is made only for artwork that has a caption. The pointer is
// followed by a button-less MouseArea rather than a HoverHandler, whose hover deliveries Qt keeps
// a record of that only grows while the pointer rests over a scrolling list.
Item {
    id: artworkFocus

    property real cornerRadius: 12
    // Empty for none.
    property string caption: ""
    // Whether the enclosing control has keyboard focus.
    property bool isFocused: false
    readonly property bool isHovered: hover.containsMouse
    readonly property bool isRaised: isFocused || isHovered
    default property alias content: artwork.data

    // How far focus and hover have lifted the artwork, from 0 to 1; everything else follows them.
    property real focusLift: isFocused ? 1 : 0
    property real hoverLift: isHovered ? 1 : 0
    readonly property real shadowRadius: 12 + 10 * focusLift
    readonly property real shadowOffset: 6 + 6 * focusLift

    scale: Theme.reduceMotion ? 1 : 1 + 0.04 * focusLift + 0.03 * hoverLift * (1 - focusLift)

    Behavior on focusLift {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.motion.standard
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }
    Behavior on hoverLift {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.motion.standard
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }

    MouseArea {
        id: hover

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Item {
        id: shadow

        objectName: "artworkShadow"
        anchors.fill: parent
        opacity: Math.max(artworkFocus.focusLift, artworkFocus.hoverLift)

        Repeater {
            model: shadow.opacity > 0 ? 5 : 0

            Rectangle {
                required property int index
                readonly property real spread: artworkFocus.shadowRadius * (index + 1) / 5

                x: -spread / 2
                y: artworkFocus.shadowOffset - spread / 2
                width: shadow.width + spread
                height: shadow.height + spread
                radius: artworkFocus.cornerRadius + spread / 2
                color: Qt.rgba(0, 0, 0, 0.13)
            }
        }
    }

    Item {
        id: artwork

        anchors.fill: parent
    }

    // A Repeater rather than a Loader: a Loader cannot make a bound component of a base type's
    // file for a derived type (ChannelArtwork).
    Repeater {
        model: artworkFocus.caption.length > 0 ? 1 : 0

        Rectangle {
            id: captionCapsule

            objectName: "focusCaption"
            visible: opacity > 0
            opacity: artworkFocus.isRaised ? 1 : 0
            x: 8
            y: artworkFocus.height - height - 8
            width: Math.min(captionText.implicitWidth + 20, artworkFocus.width - 16)
            height: captionText.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.6)

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation {
                    duration: Theme.motion.standard
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: Theme.motion.standardCurve
                }
            }

            Text {
                id: captionText

                x: 10
                y: 5
                width: captionCapsule.width - 20
                text: artworkFocus.caption
                textFormat: Text.PlainText
                font: Theme.smallMedium
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    FocusLift {
        anchors.fill: parent
        radius: artworkFocus.cornerRadius
        isActive: artworkFocus.isFocused
    }
}
