pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Live

// The page of one live group: its channels (at most 300, in the user's order, hidden ones left
// out) as tiles in as many columns as fit. A tile plays its channel with the page's list as the
// zapping queue; dropping one tile on another reorders the group. Read while the page shows,
// and again whenever the group, the lock, the catalog, the guide or the user's arrangement
// changes. Escape or the back button goes back.
FocusScope {
    id: page

    required property LiveTVViewModel live
    required property OrganizationModel organization
    required property ParentalControl parental
    required property string groupName
    required property var channelCount
    required property ChannelTileStyle tileStyle
    property real now: 0
    property ContextMenu channelMenu: null
    readonly property alias channels: channels
    // The shown name, read again whenever the user's arrangement changes.
    property string title: ""

    signal back

    function readTitle() {
        page.title = page.organization.groupName(page.groupName, GroupArea.Live);
    }

    onGroupNameChanged: page.readTitle()
    Component.onCompleted: page.readTitle()

    Connections {
        target: page.organization

        function onRevisionChanged() {
            page.readTitle();
        }
    }

    function focusFirst() {
        if (tiles.count > 0) {
            if (tiles.currentIndex < 0)
                tiles.currentIndex = 0;
            if (tiles.currentItem) {
                tiles.currentItem.forceActiveFocus(Qt.TabFocusReason);
                return;
            }
        }
        backButton.forceActiveFocus(Qt.TabFocusReason);
    }

    Keys.onEscapePressed: page.back()

    ChannelRowModel {
        id: channels

        live: page.live
        organization: page.organization
        parental: page.parental
        groupName: page.groupName
        channelCount: Number(page.channelCount)
        active: page.visible
    }

    DragReorder {
        id: pageReorder

        ids: channels.channelIDs
    }

    ThemeBackground {}

    Row {
        id: header

        x: 48 - backButton.width / 4
        y: Theme.layout.spacingMedium
        height: Theme.layout.minimumControlHeight
        spacing: Theme.layout.spacingSmall

        LiveToolbarButton {
            id: backButton

            objectName: "backButton"
            symbol: "chevron.left"
            accessibleName: qsTr("Zurück")
            onActivated: page.back()
        }

        Text {
            objectName: "pageTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: page.title
            textFormat: Text.PlainText
            font: Theme.title2
            color: Theme.ink
            elide: Text.ElideRight
            width: Math.min(implicitWidth, page.width - 160)
        }
    }

    Text {
        objectName: "loadFailed"
        visible: channels.loadFailed
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 48
        text: qsTr("Die Sender dieser Gruppe konnten nicht geladen werden.")
        textFormat: Text.PlainText
        font: Theme.body
        color: Theme.inkSecondary
        wrapMode: Text.Wrap
    }

    ReorderAutoScroll {
        id: pageAutoScroll

        anchors.fill: tiles
        orientation: Qt.Vertical
        view: tiles
    }

    GridView {
        id: tiles

        readonly property real available: width - 2 * 48
        readonly property int columns: Math.max(1, Math.floor((available + 24) / (page.tileStyle.artworkWidth + 24)))
        readonly property real tileHeight: page.tileStyle.artworkHeight
            + (page.tileStyle.showsNames ? 10 + captionMetrics.height + 2 + detailMetrics.height : 0)

        objectName: "channelGrid"
        visible: !channels.loadFailed
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        leftMargin: 48
        // Each cell carries the gap on its right, the last one too: the right margin leaves that
        // gap out, or the view would find one column fewer in the width it has.
        rightMargin: 48 - 24
        topMargin: 24
        bottomMargin: 48
        clip: true
        cellWidth: Math.floor((available + 24) / columns)
        cellHeight: tileHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        cacheBuffer: Math.max(0, height)
        model: channels.channels

        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: Controls.ScrollBar.AsNeeded
        }

        FontMetrics {
            id: captionMetrics

            font: Theme.bodyMedium
        }

        FontMetrics {
            id: detailMetrics

            font: Theme.small
        }

        delegate: FocusScope {
            id: cell

            required property string rowID
            required property string title
            required property string image
            required property int number
            required property bool hasProgramme
            required property string programmeTitle
            required property real programmeStart
            required property real programmeStop
            required property int index

            width: tiles.cellWidth
            height: tiles.cellHeight
            onActiveFocusChanged: if (activeFocus) tiles.currentIndex = cell.index

            LiveChannelTile {
                id: tile

                focus: true
                rowID: cell.rowID
                title: cell.title
                image: cell.image
                number: cell.number
                hasProgramme: cell.hasProgramme
                programmeTitle: cell.programmeTitle
                programmeStart: cell.programmeStart
                programmeStop: cell.programmeStop
                index: cell.index
                now: page.now
                style: page.tileStyle
                menu: page.channelMenu
                reorder: pageReorder
                autoScroll: pageAutoScroll
                onActivated: page.live.playChannel(cell.rowID, channels.channelIDs, true)
                onChannelDropped: draggedID => page.organization.dropChannelOnto(draggedID, cell.rowID, channels.loadedIDs)
            }
        }
    }
}
