pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Live

// The "Kategorien" mode: one tile per visible live group in the user's order, in as many columns
// of at least 170 points as fit. Tiles are made as they come into view. The arrow keys move
// between tiles.
FocusScope {
    id: grid

    // Rows keyed by the provider's name, with title, channelCount and isLocked.
    required property RowList groups
    property GroupContextMenu groupMenu: null
    readonly property alias view: tiles

    signal groupOpened(string groupName, var channelCount)
    signal unlockRequested

    readonly property real available: width - 2 * 48
    readonly property int columns: Math.max(1, Math.floor((available + 24) / (170 + 24)))

    function focusFirst(): bool {
        if (tiles.count === 0)
            return false;
        if (tiles.currentIndex < 0)
            tiles.currentIndex = 0;
        tiles.positionViewAtIndex(tiles.currentIndex, GridView.Contain);
        if (tiles.currentItem)
            tiles.currentItem.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }

    GridView {
        id: tiles

        objectName: "categoryGrid"
        anchors.fill: parent
        leftMargin: 48
        // Each cell carries the gap on its right, the last one too: the right margin leaves that
        // gap out, or the view would find one column fewer in the width it has.
        rightMargin: 48 - 24
        topMargin: 48
        bottomMargin: 48
        cellWidth: Math.floor((grid.available + 24) / grid.columns)
        cellHeight: 100 + 24
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        cacheBuffer: Math.max(0, height)
        model: grid.groups

        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: Controls.ScrollBar.AsNeeded
        }

        delegate: FocusScope {
            id: cell

            required property string rowID
            required property string title
            required property var channelCount
            required property bool isLocked
            required property int index

            width: tiles.cellWidth
            height: tiles.cellHeight

            onActiveFocusChanged: if (activeFocus) tiles.currentIndex = cell.index

            CategoryLink {
                focus: true
                groupName: cell.rowID
                title: cell.title
                channelCount: cell.channelCount
                isLocked: cell.isLocked
                groupMenu: grid.groupMenu
                onOpened: grid.groupOpened(cell.rowID, cell.channelCount)
                onUnlockRequested: grid.unlockRequested()
            }
        }
    }
}
