pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Player
import Ondivo.Shared
import Ondivo.Theme

// The full-window player of movies and episodes: the picture with its full controls, what the
// controller says when it is not simply playing, the card that offers the next episode, and a
// top bar with the title that fades 4 s after the last key or pointer movement. The arrows jump
// 10 s; Escape goes on to the cover. However the screen goes, the model closes the player, so
// the progress is saved and the controller stops.
Item {
    id: root

    required property VODPlayerModel model
    required property ViewClock clock
    // Seconds the bar stays after the last key press or pointer movement.
    readonly property real barSeconds: 4

    objectName: "vodPlayerScreen"

    BarVisibility {
        id: bar
        clock: root.clock
    }

    PlayerTransport {
        id: transport
        engine: root.model.engine
    }

    PlayerInput {
        target: root
        live: false
        onSeek: seconds => transport.jump(seconds)
        onReveal: bar.reveal(root.barSeconds)
    }

    Component.onCompleted: bar.reveal(root.barSeconds)
    Component.onDestruction: if (root.model) root.model.closePlayer()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // Once the item has played to its end, nothing is left for the picture's controls to pause or
    // jump in: they give way, and the next episode's card (when one is offered) is the only thing
    // to act on, at the window's bottom edge.
    readonly property bool hasEnded: root.model.playback.status.kind === PlaybackControllerStatus.Finished

    PlaybackSurface {
        id: surface
        objectName: "surface"
        anchors.fill: parent
        engine: root.model.engine
        showsPlayerControls: !root.hasEnded
        fallbackControls: root.hasEnded ? PlaybackSurface.None : PlaybackSurface.Full
        clock: root.clock
        controlsTopInset: topBar.height
    }

    VODStatusOverlay {
        objectName: "statusOverlay"
        anchors.fill: parent
        status: root.model.playback.status
        onRetry: root.model.retryItem()
    }

    Item {
        id: upNextCard

        readonly property bool shown: root.model.hasUpNext

        objectName: "upNextCard"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        // Above the controls' bar while it shows, so that neither covers the other.
        anchors.bottomMargin: upNextCard.shown ? 24 + surface.controlsBottomHeight : -upNextCard.height
        height: cardRow.implicitHeight + 32
        opacity: upNextCard.shown ? 1 : 0
        visible: opacity > 0

        Behavior on anchors.bottomMargin {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: 350
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.standardCurve
            }
        }
        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: 350
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.standardCurve
            }
        }

        PlayerGlass {
            radius: 12
        }

        Row {
            id: cardRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 20

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: cardRow.width - playNext.width - cancelNext.width - 2 * cardRow.spacing
                spacing: 4

                Text {
                    text: qsTr("Als Nächstes")
                    font: Theme.small
                    color: Theme.inkSecondaryOf(true)
                }

                Text {
                    objectName: "upNextTitle"
                    width: parent.width
                    text: root.model.upNextTitle
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "upNextSubtitle"
                    width: parent.width
                    visible: root.model.upNextSubtitle !== ""
                    text: root.model.upNextSubtitle
                    textFormat: Text.PlainText
                    font: Theme.small
                    color: Theme.inkSecondaryOf(true)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }

            PillButtonStyle {
                id: playNext
                objectName: "playNextButton"
                darkScheme: true
                anchors.verticalCenter: parent.verticalCenter
                isProminent: true
                text: qsTr("Jetzt abspielen")
                onClicked: root.model.startUpNext()
            }

            PillButtonStyle {
                id: cancelNext
                objectName: "cancelNextButton"
                darkScheme: true
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Abbrechen")
                onClicked: root.model.closePlayer()
            }
        }
    }

    Item {
        id: topBar
        objectName: "topBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: barRow.implicitHeight + 32
        opacity: bar.isVisible ? 1 : 0
        enabled: bar.isVisible

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: bar.isVisible ? 200 : 400
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.standardCurve
            }
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(0, 0, 0, 0.6)
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(0, 0, 0, 0)
                }
            }
        }

        Row {
            id: barRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            TransportButton {
                id: closeButton
                objectName: "closeButton"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark.circle.fill"
                label: qsTr("Schliessen")
                onClicked: root.model.closePlayer()
            }

            Text {
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                width: barRow.width - closeButton.width - barRow.spacing
                text: root.model.nowPlayingTitle
                textFormat: Text.PlainText
                font: Theme.headline
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
