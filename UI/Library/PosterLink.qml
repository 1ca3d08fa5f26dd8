pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// A poster that opens its movie or series page: a PosterCard as the whole button, lifted and
// ringed while it has keyboard focus, lifted a little under the pointer. Activating it (click,
// Return, Space) emits activated(); the page that holds it opens the detail.
ArtworkButtonStyle {
    id: link

    property string itemID: ""
    property alias title: card.title
    property alias subtitle: card.subtitle
    property alias posterURL: card.posterURL
    property alias fraction: card.fraction
    property alias isWatched: card.isWatched
    property alias backdrop: card.backdrop

    signal activated(string itemID)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: link.activated(link.itemID)
    scale: Theme.reduceMotion ? 1 : (link.activeFocus ? Theme.layout.focusScale : (link.hovered ? 1.02 : 1))

    Accessible.role: Accessible.Button
    Accessible.name: link.title

    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.motion.standard
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.standardCurve
        }
    }

    PosterCard {
        id: card

        isFocused: link.activeFocus
    }

    FocusLift {
        width: 120
        height: 180
        radius: 12
        isActive: link.activeFocus
    }
}
