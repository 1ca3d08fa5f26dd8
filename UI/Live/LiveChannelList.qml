pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Qt.labs.qmlmodels
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Live

// The "Sender" mode: the last channel, the favourites, the folders and every visible group, one
// row each, top to bottom. Rows are made as they come into view (and one screen ahead); a group
// row reads its channels only then, and keeps them when it scrolls away. The rows on the screen
// go first: a row made ahead of it starts only once every row on it has its channels and a frame
// has taken them, so the screen is filled and painted without waiting for the tiles below it. Up
// and Down move between the rows' tiles, Left and Right along a row.
FocusScope {
    id: list

    required property LiveChannelRows rows
    required property LiveTVViewModel live
    required property OrganizationModel organization
    required property ParentalControl parental
    required property ChannelTileStyle tileStyle
    property real now: 0
    property ContextMenu channelMenu: null
    property GroupContextMenu groupMenu: null
    readonly property alias view: sections

    function play(channelID: string, queue: list<string>) {
        list.live.playChannel(channelID, queue, true);
    }

    // Focus on the row at the index, or the nearest one in the direction that has something to
    // focus.
    function focusRow(index: int, step: int): bool {
        for (let at = index; at >= 0 && at < sections.count; at += step) {
            sections.positionViewAtIndex(at, ListView.Contain);
            sections.currentIndex = at;
            const item = sections.itemAtIndex(at);
            if (item && item.focusTile())
                return true;
        }
        return false;
    }

    function focusFirst(): bool {
        return list.focusRow(Math.max(0, sections.currentIndex), 1);
    }

    // The row items made; of them those not yet placed by the list, and those placed off the
    // screen that wait for it to be filled.
    property var madeRows: []
    property var unplacedRows: []
    property var waitingRows: []
    // Whether the rows ahead wait for the next frame to be presented.
    property bool aheadWaitsForFrame: false

    function isOnScreen(item: var): bool {
        return item.y + item.height >= sections.contentY && item.y <= sections.contentY + sections.height;
    }

    function rowMade(item: var) {
        list.madeRows.push(item);
        list.unplacedRows.push(item);
        placement.restart();
    }

    function placeMadeRows() {
        for (const item of list.unplacedRows) {
            if (list.isOnScreen(item))
                item.row.active = true;
            else
                list.waitingRows.push(item);
        }
        list.unplacedRows = [];
        list.startWaitingRows();
    }

    function rowGone(item: var) {
        list.madeRows = list.madeRows.filter(made => made !== item);
        list.unplacedRows = list.unplacedRows.filter(unplaced => unplaced !== item);
        list.waitingRows = list.waitingRows.filter(waiting => waiting !== item);
        item.row.active = false;
    }

    function isScreenFilled(): bool {
        return !list.madeRows.some(item => item.row.active && item.row.isReading && list.isOnScreen(item));
    }

    // Starts the rows that are on the screen now, and the others once none on it is still reading
    // and a frame has taken what they show.
    function startWaitingRows() {
        if (list.waitingRows.length === 0)
            return;
        const ahead = [];
        for (const item of list.waitingRows) {
            if (list.isOnScreen(item))
                item.row.active = true;
            else
                ahead.push(item);
        }
        list.waitingRows = ahead;
        if (ahead.length === 0 || !list.isScreenFilled())
            return;
        const window = list.Window.window;
        if (!window) {
            list.startRowsAhead();
            return;
        }
        // The tiles of a row are made on this thread as its channels arrive: rows ahead whose
        // reads came back before the next frame is drawn would hold back the one that shows the
        // screen.
        list.aheadWaitsForFrame = true;
        window.update();
    }

    function startRowsAhead() {
        list.aheadWaitsForFrame = false;
        // A row that scrolled in meanwhile and still reads goes first; its end starts these.
        if (!list.isScreenFilled())
            return;
        const ahead = list.waitingRows;
        list.waitingRows = [];
        ahead.forEach(item => item.row.active = true);
    }

    // Once the frame that shows the screen's tiles is presented (the renderer's signal reaches
    // this thread queued), the rows ahead start: their tiles neither hold it back nor take the
    // processor from its drawing.
    Connections {
        target: list.aheadWaitsForFrame ? list.Window.window : null

        function onFrameSwapped() {
            list.startRowsAhead();
        }
    }

    // The list places a row right after making it, before control returns to the event loop.
    Timer {
        id: placement

        interval: 0
        onTriggered: list.placeMadeRows()
    }

    Connections {
        target: list.rows

        function onRowReadingChanged() {
            list.startWaitingRows();
        }
    }

    ListView {
        id: sections

        objectName: "sections"
        anchors.fill: parent
        spacing: 36
        topMargin: 24
        bottomMargin: 24
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        // Rows one screen ahead are made (and read) before they scroll in.
        cacheBuffer: Math.max(0, height)
        reuseItems: false
        model: list.rows.sections
        onContentYChanged: list.startWaitingRows()
        onHeightChanged: list.startWaitingRows()

        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: Controls.ScrollBar.AsNeeded
        }

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: "group"

                GroupRow {
                    id: groupRow

                    required property string rowID
                    required property int index

                    objectName: "row-" + rowID
                    width: ListView.view.width
                    row: list.rows.rowModel(rowID)
                    tileStyle: list.tileStyle
                    now: list.now
                    menu: list.channelMenu
                    groupMenu: list.groupMenu
                    Component.onCompleted: list.rowMade(groupRow)
                    Component.onDestruction: list.rowGone(groupRow)
                    onActivated: channelID => list.play(channelID, groupRow.row.channelIDs)
                    onDropped: (draggedID, targetID) => list.organization.dropChannelOnto(draggedID, targetID, groupRow.row.loadedIDs)
                    onUnlockRequested: list.parental.requestUnlock()
                    Keys.onUpPressed: list.focusRow(groupRow.index - 1, -1)
                    Keys.onDownPressed: list.focusRow(groupRow.index + 1, 1)
                    onActiveFocusChanged: if (activeFocus) sections.currentIndex = groupRow.index
                }
            }

            DelegateChoice {
                LiveChannelRow {
                    id: channelRow

                    required property string rowID
                    required property string kind
                    required property string folderID
                    required property int index

                    objectName: "row-" + rowID
                    width: ListView.view.width
                    row: list.rows.rowModel(rowID)
                    tileStyle: list.tileStyle
                    now: list.now
                    menu: list.channelMenu
                    reorderable: kind !== "last"
                    Component.onCompleted: list.rowMade(channelRow)
                    Component.onDestruction: list.rowGone(channelRow)
                    onActivated: channelID => {
                        // The last channel plays alone; the live model fills its queue itself.
                        list.play(channelID, channelRow.kind === "last" ? [channelID] : channelRow.row.channelIDs);
                    }
                    onDropped: (draggedID, targetID) => {
                        if (channelRow.kind === "favorites")
                            list.organization.dropFavoriteOnto(draggedID, targetID);
                        else if (channelRow.kind === "folder")
                            list.organization.dropFolderChannelOnto(draggedID, targetID, channelRow.folderID);
                    }
                    Keys.onUpPressed: list.focusRow(channelRow.index - 1, -1)
                    Keys.onDownPressed: list.focusRow(channelRow.index + 1, 1)
                    onActiveFocusChanged: if (activeFocus) sections.currentIndex = channelRow.index
                }
            }
        }
    }
}
