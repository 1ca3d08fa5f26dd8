pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Live
import Ondivo.Organization
import Ondivo.Player
import Ondivo.Shared
import Ondivo.Theme

// The full-window live player: the picture, what the controller says when it is not simply
// playing, a bar at the top with the channel and what runs on it, the zap overlays, and on
// demand the number pad and the channel list. Keys zap, step groups and type numbers; every
// action ends in the live model. Closing is the model's: when it no longer presents the player,
// `closeRequested` tells the host to take the screen away.
Item {
    id: root

    required property LiveTVViewModel model
    // The user's own names of channels and groups; without it the source's names show.
    property OrganizationModel organization: null
    required property ViewClock clock

    property bool showsChannelList: false
    property bool showsNumberPad: false
    property int infoToken: 0
    // Seconds the bar stays after the last key press or pointer movement.
    readonly property real barSeconds: 4
    // While the channel list is open, what lies over the picture keeps to the room left of it:
    // the panel is translucent, and the bar's buttons and the banner would show through it.
    readonly property real panelInset: root.showsChannelList ? channelList.width + channelList.anchors.rightMargin : 0
    // While the stream buffers, reconnects or has failed, the status overlay alone speaks for it:
    // a pause button or track menus of a stream that does not play would only stand in the way.
    // The open channel list carries the track menus itself.
    readonly property bool showsSurfaceControls: !root.showsChannelList
        && root.model.playback.status.kind !== PlaybackControllerStatus.Buffering
        && root.model.playback.status.kind !== PlaybackControllerStatus.Reconnecting
        && root.model.playback.status.kind !== PlaybackControllerStatus.Failed

    signal closeRequested()

    function cancelOrClose() {
        if (root.model.numberEntry !== "")
            root.model.cancelNumberEntry();
        else
            root.model.closePlayer();
    }

    function toggleChannelList() {
        root.showsChannelList = !root.showsChannelList;
        if (root.showsChannelList)
            channelList.forceActiveFocus();
        else
            root.forceActiveFocus();
    }

    objectName: "playerScreen"

    BarVisibility {
        id: bar
        clock: root.clock
    }

    PlayerInput {
        id: input
        target: root
        live: true
        onChangeChannel: step => root.model.changeChannel(step)
        onChangeGroup: direction => root.model.changeGroup(direction)
        onDigit: value => root.model.enterDigit(value)
        onCommit: root.model.commitNumberEntry()
        onEscape: root.cancelOrClose()
        onRecall: root.model.recallPreviousChannel()
        onShowList: root.toggleChannelList()
        onShowInfo: root.infoToken += 1
        onReveal: bar.reveal(root.barSeconds)
    }

    Connections {
        target: root.model
        function onIsPlayerPresentedChanged() {
            if (!root.model.isPlayerPresented)
                root.closeRequested();
        }
    }

    Component.onCompleted: bar.reveal(root.barSeconds)

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    PlaybackSurface {
        id: surface
        objectName: "surface"
        anchors.fill: parent
        engine: root.model.engine
        showsPlayerControls: root.showsSurfaceControls
        fallbackControls: root.showsSurfaceControls ? PlaybackSurface.TrackMenusOnly : PlaybackSurface.None
        clock: root.clock
        controlsTopInset: topBar.height
    }

    StatusOverlay {
        objectName: "statusOverlay"
        anchors.fill: parent
        status: root.model.playback.status
        showsSpinner: !zapOverlays.showsNumber
        onRetry: root.model.retryPlayback()
        onClose: root.model.closePlayer()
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

        // The scrim holds most of its strength down to the bar's last line, so that the dimmed
        // "Danach" line and the buttons read on a bright picture, and fades out below the bar.
        Rectangle {
            id: scrim
            objectName: "barScrim"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.height + 64
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(0, 0, 0, 0.8)
                }
                GradientStop {
                    position: topBar.height / scrim.height
                    color: Qt.rgba(0, 0, 0, 0.7)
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
            anchors.rightMargin: 16 + root.panelInset
            spacing: 16

            TransportButton {
                objectName: "closeButton"
                // A click leaves the keys with the screen: Return and Space then commit a number
                // or show the banner instead of pressing this button again.
                focusPolicy: Qt.TabFocus
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark.circle.fill"
                label: qsTr("Schliessen")
                onClicked: root.model.closePlayer()
            }

            Column {
                id: titleColumn
                anchors.verticalCenter: parent.verticalCenter
                width: barRow.width - x - padButton.width - listButton.width - 2 * barRow.spacing
                spacing: 2

                Row {
                    width: parent.width

                    Text {
                        objectName: "titleNumber"
                        visible: root.model.nowPlayingNumber > 0
                        text: root.model.nowPlayingNumber + "  "
                        font.family: Theme.monoFontFamily
                        font.pixelSize: Theme.headline.pixelSize
                        color: "white"
                    }

                    Text {
                        objectName: "titleName"
                        width: parent.width - x
                        text: root.organization ? root.organization.channelName(root.model.nowPlayingID,
                                                                                root.model.nowPlayingName)
                                                : root.model.nowPlayingName
                        textFormat: Text.PlainText
                        font: Theme.headline
                        color: "white"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }

                InfoLines {
                    width: parent.width
                    model: root.model
                }
            }

            TransportButton {
                id: padButton
                objectName: "numberPadButton"
                focusPolicy: Qt.TabFocus
                anchors.verticalCenter: parent.verticalCenter
                symbol: "circle.grid.3x3.fill"
                label: qsTr("Kanalnummer eingeben")
                onClicked: {
                    root.showsNumberPad = !root.showsNumberPad;
                    root.forceActiveFocus();
                }
            }

            TransportButton {
                id: listButton
                objectName: "channelListButton"
                focusPolicy: Qt.TabFocus
                anchors.verticalCenter: parent.verticalCenter
                symbol: "list.bullet"
                label: qsTr("Senderliste")
                onClicked: root.toggleChannelList()
            }
        }
    }

    ZapOverlays {
        id: zapOverlays
        objectName: "zapOverlays"
        anchors.fill: parent
        anchors.rightMargin: root.panelInset
        model: root.model
        organization: root.organization
        clock: root.clock
        infoToken: root.infoToken
    }

    NumberPad {
        objectName: "numberPad"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: -root.panelInset / 2
        visible: root.showsNumberPad
        model: root.model
        onClose: {
            root.showsNumberPad = false;
            root.forceActiveFocus();
        }
        onKeyClicked: root.forceActiveFocus()
    }

    ChannelListPanel {
        id: channelList
        objectName: "channelListPanel"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 12
        visible: root.showsChannelList
        model: root.model
        organization: root.organization
        onClose: {
            root.showsChannelList = false;
            root.forceActiveFocus();
        }
        Keys.onEscapePressed: channelList.close()
    }
}
