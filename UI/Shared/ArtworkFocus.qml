pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

// The focus and hover look of artwork (channel tiles, cards): the artwork, given as this item's
// children, lifts (scale 1.04 focused, 1.03 hovered), casts a shadow, shows the focus ring and,
// when `caption` is set, a caption in a dark capsule at its bottom leading corner. All of it
// eases over 0.2 s on the standard curve; with reduced motion nothing scales or animates.
// The shadow is a few layered rectangles, not a blur, so that a row of many tiles scrolls freely.
Item {
    id: artworkFocus

    property real cornerRadius: 12
    // Empty for none.
    property string caption: ""
    // Whether the enclosing control has keyboard focus.
    property bool isFocused: false
    readonly property bool isHovered: hover.hovered
    readonly property bool isRaised: isFocused || isHovered
    default property alias content: artwork.data

    // Not read-only, so that their changes can ease.
    property real shadowRadius: isFocused ? 22 : 12
    property real shadowOffset: isFocused ? 12 : 6

    scale: Theme.reduceMotion ? 1 : (isFocused ? 1.04 : (isHovered ? 1.03 : 1))

    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.motion.standard
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }
    Behavior on shadowRadius {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.motion.standard
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }
    Behavior on shadowOffset {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.motion.standard
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }

    HoverHandler {
        id: hover
    }

    Item {
        id: shadow

        objectName: "artworkShadow"
        anchors.fill: parent
        opacity: artworkFocus.isRaised ? 1 : 0

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: Theme.motion.standard
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.standardCurve
            }
        }

        // The layers are made only while the shadow shows: a list keeps hundreds of artworks
        // of which one is raised at a time.
        Repeater {
            model: artworkFocus.isRaised || shadow.opacity > 0 ? 5 : 0

            Rectangle {
                required property int index
                // Each layer a little wider and fainter, so that together they fall off as a
                // blurred shadow of that radius does; together they reach about 50 % black.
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

    Rectangle {
        id: captionCapsule

        objectName: "focusCaption"
        visible: opacity > 0
        opacity: artworkFocus.caption.length > 0 && artworkFocus.isRaised ? 1 : 0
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

    FocusLift {
        anchors.fill: parent
        radius: artworkFocus.cornerRadius
        isActive: artworkFocus.isFocused
    }
}
