import QtQuick
import QtQuick.Templates as T
import Ondivo.Player
import Ondivo.Shared
import Ondivo.Theme

// The controls laid over a picture, for either player: a bottom bar with the time row and scrub
// bar, the jump and play/pause buttons and the track menus; or, with `tracksOnly`, the two track
// menus in the top right corner. Shown when it appears and again at every pointer movement or
// button press, hidden 5 s after the last; a click on the picture shows or hides it. While the
// engine is paused it stays.
Item {
    id: root

    required property PlayerTransport transport
    property bool tracksOnly: false
    property ViewClock clock: null
    property real topInset: 0
    readonly property bool shown: visibility.isVisible || root.transport.isPaused
    // How far up from the bottom the bar reaches while it shows, for what lies above it.
    readonly property real bottomBarHeight: bottomBar.visible ? bottomBar.height : 0
    // Seconds without activity after which the controls hide.
    readonly property real hideDelay: 5

    function show() {
        visibility.reveal(root.hideDelay);
    }

    BarVisibility {
        id: visibility
        clock: root.clock
    }

    Component.onCompleted: root.show()

    // The whole picture takes the click that shows or hides the controls. Movement is only
    // watched, so that the player around still hears of it.
    MouseArea {
        objectName: "controlsToggle"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: visibility.isVisible ? visibility.hide() : root.show()
    }

    HoverHandler {
        id: pointer

        property point last: Qt.point(-1, -1)

        // Only a real movement: a click also reports the pointer where it already was.
        onPointChanged: {
            const position = pointer.point.position;
            if (position.x === pointer.last.x && position.y === pointer.last.y)
                return;
            pointer.last = position;
            root.show();
        }
    }

    // Straight over the picture, with no bar's gradient behind them: the players' dark glass keeps
    // the white symbols legible on a bright picture too.
    PlayerGlass {
        objectName: "cornerMenusGlass"
        anchors.fill: cornerMenus
        anchors.margins: -4
        radius: height / 2
        visible: cornerMenus.visible && cornerMenus.width > 0
    }

    TrackMenus {
        id: cornerMenus
        objectName: "cornerMenus"
        visible: root.tracksOnly && root.shown
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        anchors.topMargin: 16 + root.topInset
        transport: root.transport
    }

    Item {
        id: bottomBar
        objectName: "bottomBar"
        visible: !root.tracksOnly && root.shown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bar.implicitHeight + 32

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(0, 0, 0, 0)
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(0, 0, 0, 0.7)
                }
            }
        }

        Column {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            spacing: 12

            Row {
                objectName: "timeRow"
                visible: root.transport.durationSeconds > 0
                width: parent.width
                spacing: 12

                Text {
                    id: positionText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.transport.positionText
                    font: Theme.micro
                    color: "white"
                }

                T.Slider {
                    id: scrub
                    objectName: "scrubBar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - positionText.width - durationText.width - 2 * parent.spacing
                    height: 24
                    from: 0
                    to: 1
                    value: root.transport.fraction
                    live: true
                    onMoved: {
                        root.transport.seek(scrub.value);
                        root.show();
                    }

                    background: Rectangle {
                        x: scrub.leftPadding
                        y: scrub.topPadding + (scrub.availableHeight - height) / 2
                        width: scrub.availableWidth
                        height: 4
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.25)

                        Rectangle {
                            width: scrub.visualPosition * parent.width
                            height: parent.height
                            radius: 2
                            color: Theme.orange
                        }
                    }

                    handle: Rectangle {
                        x: scrub.leftPadding + scrub.visualPosition * (scrub.availableWidth - width)
                        y: scrub.topPadding + (scrub.availableHeight - height) / 2
                        width: 14
                        height: 14
                        radius: 7
                        color: Theme.orange
                    }
                }

                Text {
                    id: durationText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.transport.durationText
                    font: Theme.micro
                    color: "white"
                }
            }

            Item {
                width: parent.width
                height: buttons.implicitHeight

                Row {
                    id: buttons
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 24

                    TransportButton {
                        objectName: "jumpBack"
                        visible: root.transport.isSeekable
                        symbol: "gobackward.10"
                        label: qsTr("10 Sekunden zurück")
                        onClicked: {
                            root.transport.jump(-10);
                            root.show();
                        }
                    }

                    TransportButton {
                        objectName: "playPause"
                        symbol: root.transport.isPaused ? "play.fill" : "pause.fill"
                        label: root.transport.isPaused ? qsTr("Abspielen") : qsTr("Pause")
                        onClicked: {
                            root.transport.togglePause();
                            root.show();
                        }
                    }

                    TransportButton {
                        objectName: "jumpForward"
                        visible: root.transport.isSeekable
                        symbol: "goforward.10"
                        label: qsTr("10 Sekunden vor")
                        onClicked: {
                            root.transport.jump(10);
                            root.show();
                        }
                    }
                }

                TrackMenus {
                    objectName: "barMenus"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    transport: root.transport
                    opensUpward: true
                }
            }
        }
    }
}
