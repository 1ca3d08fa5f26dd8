pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Live
import Ondivo.Multiview
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Player
import Ondivo.Shared
import Ondivo.Theme

// Up to four live pictures on black, arranged by the chosen layout, with a floating bar at the
// top (close, the count, add a channel, the layout), an empty state while nothing runs, the
// model's refusals for 3 s, and the channel picker as a sheet. The bar, the tiles' labels and the
// sound border fade 3 s after the last click or pointer movement and come back with the next;
// while nothing runs, or while the picker is open, they stay. However the screen goes, every
// picture stops.
Item {
    id: root

    required property MultiviewModel model
    required property LiveTVViewModel live
    property OrganizationModel organization: null
    property ParentalControl parental: null
    property ChannelTileStyle tileStyle: ChannelTileStyle {}
    property ViewClock clock: null
    // Seconds the controls stay after the last activity, and a message stays.
    readonly property real controlsSeconds: 3
    readonly property real messageSeconds: 3
    readonly property bool showsControls: controls.isVisible
    readonly property bool isEmpty: root.model.slotCount === 0
    // True for a moment after the layout, the pictures or the sound changed: the tiles glide.
    property bool glides: false

    function reveal() {
        controls.reveal(root.controlsSeconds);
    }

    function openPicker() {
        root.model.replacingSlotID = "";
        root.model.isPickingChannel = true;
    }

    objectName: "multiviewScreen"

    BarVisibility {
        id: controls
        clock: root.clock
        // The controls never hide while the picker is open.
        isHeld: root.model.isPickingChannel
    }

    // The message's 3 s, on the same clock as everything else.
    BarVisibility {
        id: messageTimer
        clock: root.clock
        onIsVisibleChanged: if (!messageTimer.isVisible && root.model.errorMessage !== "") root.model.clearError()
    }

    Timer {
        id: glideEnd
        interval: 400
        onTriggered: root.glides = false
    }

    Connections {
        target: root.model
        function onLayoutChanged() {
            root.startGlide();
        }
        function onSlotsChanged() {
            root.startGlide();
        }
        function onAudioSlotIDChanged() {
            root.startGlide();
        }
        function onIsPickingChannelChanged() {
            // Closing the picker starts the wait anew.
            root.reveal();
        }
        function onErrorMessageChanged() {
            if (root.model.errorMessage !== "")
                messageTimer.reveal(root.messageSeconds);
        }
    }

    function startGlide() {
        root.glides = !Theme.reduceMotion;
        glideEnd.restart();
    }

    Component.onCompleted: {
        root.reveal();
        if (root.model.errorMessage !== "")
            messageTimer.reveal(root.messageSeconds);
    }
    Component.onDestruction: if (root.model) root.model.dismiss()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: pictureArea

        objectName: "pictureArea"
        anchors.fill: parent
        visible: !root.isEmpty

        Repeater {
            model: root.model.slots

            delegate: Item {
                id: cell

                required property int index
                required property string rowID
                required property string title
                required property string image
                required property string channelID
                required property HybridPlaybackEngine engine
                required property PlaybackController playback
                required property bool hasSound

                // Read again whenever the layout, the pictures or the sound change.
                readonly property rect frame: (root.model.slotCount, root.model.audioSlotPosition, root.model.layoutCase,
                    root.model.frameAt(Qt.size(pictureArea.width, pictureArea.height), cell.index))
                readonly property bool valid: cell.frame.width > 0
                readonly property bool floats: root.model.layoutCase === MultiviewLayout.Pip
                    && cell.index !== (root.model.slotCount, root.model.audioSlotPosition)
                readonly property bool rounded: (root.model.layoutCase !== MultiviewLayout.Pip || cell.floats)
                    && root.model.slotCount > 1
                readonly property real margin: cell.rounded ? 2 : 0
                readonly property real cornerRadius: 10

                objectName: "tile" + cell.index
                visible: cell.valid
                x: cell.frame.x
                y: cell.frame.y
                width: cell.frame.width
                height: cell.frame.height
                z: cell.floats ? 1 : 0

                Behavior on x {
                    enabled: root.glides
                    NumberAnimation {
                        duration: 350
                        easing.type: Easing.OutCubic
                    }
                }
                Behavior on y {
                    enabled: root.glides
                    NumberAnimation {
                        duration: 350
                        easing.type: Easing.OutCubic
                    }
                }
                Behavior on width {
                    enabled: root.glides
                    NumberAnimation {
                        duration: 350
                        easing.type: Easing.OutCubic
                    }
                }
                Behavior on height {
                    enabled: root.glides
                    NumberAnimation {
                        duration: 350
                        easing.type: Easing.OutCubic
                    }
                }

                // The floating picture's shadow: soft dark bands below and around its edge.
                Rectangle {
                    visible: cell.floats
                    anchors.fill: parent
                    anchors.leftMargin: cell.margin - 4
                    anchors.rightMargin: cell.margin - 4
                    anchors.topMargin: cell.margin + 4
                    anchors.bottomMargin: cell.margin - 12
                    radius: 14
                    color: Qt.rgba(0, 0, 0, 0.35)
                }

                Item {
                    id: clip
                    anchors.fill: parent
                    anchors.margins: cell.margin
                    clip: true
                    // A floating picture lies on another picture, where a black ring would cut
                    // notches: it is drawn through a layer whose picture leaves out its corners.
                    // The layer costs one small pass per frame, and only in picture-in-picture.
                    layer.enabled: cell.floats && cell.rounded
                    layer.effect: RoundedLayerEffect {
                        objectName: "roundedInset"
                        radius: cell.cornerRadius
                    }

                    MultiviewTile {
                        objectName: "multiviewTile" + cell.index
                        anchors.fill: parent
                        model: root.model
                        slotID: cell.rowID
                        channelID: cell.channelID
                        channelName: cell.title
                        logoURL: cell.image
                        engine: cell.engine
                        playback: cell.playback
                        hasSound: cell.hasSound
                        organization: root.organization
                        showsLabel: root.showsControls || cell.floats
                        isFloating: cell.floats
                        showsAudioMarker: root.showsControls
                        onClicked: root.reveal()
                    }

                    // The corners: a clip of Qt Quick is only ever rectangular, and a layer over
                    // every running picture would cost a pass per frame. A ring whose inner edge
                    // is the rounded outline paints the picture's corners beyond the radius in
                    // the black around the tiles; the clip keeps the ring's outer part away.
                    Rectangle {
                        id: corners
                        // Wide enough to cover a corner's whole way out to the arc.
                        readonly property real reach: Math.ceil(cell.cornerRadius * (Math.SQRT2 - 1)) + 1

                        objectName: "tileCorners"
                        visible: cell.rounded && !cell.floats
                        x: -corners.reach
                        y: -corners.reach
                        width: clip.width + 2 * corners.reach
                        height: clip.height + 2 * corners.reach
                        radius: cell.cornerRadius + corners.reach
                        color: "transparent"
                        border.width: corners.reach
                        border.color: "black"
                    }
                }
            }
        }
    }

    Column {
        objectName: "emptyState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 560)
        visible: root.isEmpty
        spacing: 18

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            symbol: "rectangle.grid.2x2"
            color: Qt.rgba(1, 1, 1, 0.5)
        }

        BrandTitle {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Mehrere Sender gleichzeitig")
            style: Theme.title2
            color: "white"
        }

        Text {
            width: parent.width
            text: qsTr("Bis zu vier Bilder. Nur eines hat Ton – wähle es mit einem Klick.")
            font: Theme.body
            color: Qt.rgba(1, 1, 1, 0.7)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            width: 1
            height: 8 - parent.spacing
        }

        MultiviewPill {
            objectName: "emptyAddButton"
            anchors.horizontalCenter: parent.horizontalCenter
            isProminent: true
            symbol: "plus"
            text: qsTr("Sender wählen")
            onClicked: root.openPicker()
        }
    }

    // Every click and pointer movement brings the controls back; the tiles keep their own clicks.
    HoverHandler {
        onPointChanged: root.reveal()
        onHoveredChanged: root.reveal()
    }
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onTapped: root.reveal()
    }

    Item {
        id: bar

        objectName: "controlBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        height: barRow.implicitHeight + 20
        opacity: root.showsControls || root.isEmpty ? 1 : 0
        enabled: root.showsControls || root.isEmpty

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: 300
                easing.type: Easing.InOutQuad
            }
        }

        PlayerGlass {
            radius: 20
        }

        Row {
            id: barRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            MultiviewPill {
                id: closeButton
                objectName: "closeButton"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                Accessible.name: qsTr("Schliessen")
                onClicked: root.model.dismiss()
            }

            Column {
                id: titleBlock
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 6
                spacing: 2

                Eyebrow {
                    text: "Multiview"
                    color: Qt.rgba(1, 1, 1, 0.7)
                }

                Text {
                    objectName: "countText"
                    text: qsTr("%1 von %2 Sendern").arg(root.model.slotCount).arg(root.model.maxSlots)
                    font: Theme.smallMedium
                    color: "white"
                }
            }

            Item {
                width: barRow.width - closeButton.width - titleBlock.width - addButton.width - layoutButton.width
                    - 4 * barRow.spacing
                height: 1
            }

            MultiviewPill {
                id: addButton
                objectName: "addButton"
                anchors.verticalCenter: parent.verticalCenter
                isProminent: true
                symbol: "plus"
                text: qsTr("Sender hinzufügen")
                enabled: root.model.slotCount < root.model.maxSlots
                onClicked: root.openPicker()
            }

            MultiviewPill {
                id: layoutButton
                objectName: "layoutButton"
                anchors.verticalCenter: parent.verticalCenter
                symbol: Titles.multiviewLayoutSymbol(root.model.layoutCase)
                text: Titles.multiviewLayout(root.model.layoutCase)
                Accessible.name: qsTr("Anordnung")
                enabled: root.model.slotCount >= 2
                onClicked: layoutMenu.openBelow(layoutButton)
            }
        }
    }

    ContextMenu {
        id: layoutMenu

        objectName: "layoutMenu"
        title: qsTr("Anordnung")

        Instantiator {
            model: [MultiviewLayout.Grid, MultiviewLayout.Focus, MultiviewLayout.Stage, MultiviewLayout.Strip,
                MultiviewLayout.Pip]

            delegate: ContextMenuItem {
                id: entry

                required property int modelData

                objectName: "layout" + entry.modelData
                text: Titles.multiviewLayout(entry.modelData)
                symbol: Titles.multiviewLayoutSymbol(entry.modelData)
                checkable: true
                checked: root.model.layoutCase === entry.modelData
                rightPadding: 36
                indicator: Icon {
                    x: entry.width - width - 12
                    y: (entry.height - height) / 2
                    width: 16
                    height: 16
                    visible: root.model.layoutCase === entry.modelData
                    symbol: "checkmark"
                    color: Theme.ink
                }
                onTriggered: root.model.chooseLayout(entry.modelData)
            }

            onObjectAdded: (index, object) => layoutMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => layoutMenu.removeItem(object)
        }
    }

    Item {
        objectName: "messageLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 90
        visible: root.model.errorMessage !== ""
        width: messageText.implicitWidth + 32
        height: messageText.implicitHeight + 20

        PlayerGlass {
            radius: 12
        }

        Text {
            id: messageText
            objectName: "messageText"
            anchors.centerIn: parent
            text: root.model.errorMessage
            font: Theme.smallMedium
            color: "white"
        }
    }

    MultiviewChannelPicker {
        id: picker
        objectName: "pickerSheet"
        model: root.model
        live: root.live
        organization: root.organization
        parental: root.parental
        tileStyle: root.tileStyle
        clock: root.clock
    }
}
