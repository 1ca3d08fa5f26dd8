pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Live

// The tiles of one row, side by side and scrolled sideways, made only as they come into view.
// Left and Right walk the tiles; activating one reports it with the row's shown list, dropping
// one tile on another reports both ids. Without `reorderable` tiles can neither be dragged nor
// take drops.
FocusScope {
    id: strip

    required property ChannelRowModel row
    required property ChannelTileStyle tileStyle
    property real now: 0
    property ContextMenu menu: null
    property bool reorderable: true
    readonly property alias view: tiles
    readonly property real tileHeight: tileStyle.artworkHeight
        + (tileStyle.showsNames ? 10 + captionMetrics.height + 2 + detailMetrics.height : 0)

    signal activated(string channelID)
    signal dropped(string draggedID, string targetID)

    implicitHeight: strip.tileHeight + 2 * 16
    implicitWidth: tiles.contentWidth

    // Focus moves into the strip on its first tile, or on the tile that had it last.
    function focusTile() {
        if (tiles.count === 0)
            return false;
        if (tiles.currentIndex < 0)
            tiles.currentIndex = 0;
        tiles.positionViewAtIndex(tiles.currentIndex, ListView.Contain);
        if (tiles.currentItem)
            tiles.currentItem.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }

    FontMetrics {
        id: captionMetrics

        font: Theme.bodyMedium
    }

    FontMetrics {
        id: detailMetrics

        font: Theme.small
    }

    DragReorder {
        id: stripReorder

        ids: strip.row.channelIDs
    }

    ReorderAutoScroll {
        id: stripAutoScroll

        anchors.fill: tiles
        view: tiles
    }

    ListView {
        id: tiles

        objectName: "tiles"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 24
        leftMargin: 48
        rightMargin: 48
        topMargin: 16
        bottomMargin: 16
        clip: false
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        // Two tiles ahead, so a tile is there before it scrolls in; a screen's width ahead would
        // double the tiles every row on screen makes.
        cacheBuffer: 2 * (strip.tileStyle.artworkWidth + tiles.spacing)
        model: strip.row.channels

        delegate: LiveChannelTile {
            id: tile

            now: strip.now
            style: strip.tileStyle
            menu: strip.menu
            reorder: strip.reorderable ? stripReorder : null
            autoScroll: strip.reorderable ? stripAutoScroll : null
            onActivated: strip.activated(tile.rowID)
            onChannelDropped: draggedID => strip.dropped(draggedID, tile.rowID)
            onActiveFocusChanged: {
                if (tile.activeFocus) {
                    tiles.currentIndex = tile.index;
                    tiles.positionViewAtIndex(tile.index, ListView.Contain);
                }
            }
            Keys.onLeftPressed: event => {
                if (tile.index > 0) {
                    tiles.currentIndex = tile.index - 1;
                    strip.focusTile();
                } else {
                    event.accepted = false;
                }
            }
            Keys.onRightPressed: event => {
                if (tile.index < tiles.count - 1) {
                    tiles.currentIndex = tile.index + 1;
                    strip.focusTile();
                } else {
                    event.accepted = false;
                }
            }
        }
    }

    RowWheel {
        anchors.fill: tiles
        view: tiles
    }
}
