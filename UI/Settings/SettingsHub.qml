pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Settings

// The first page of the settings: a scrolling grid of tiles, at most 1200 wide and centred, in
// as many columns of at least `minimum` as fit. The arrow keys move between tiles; Return,
// Space or a click open the tile's page.
FocusScope {
    id: hub

    // Maps with "icon", "title", "subtitle" and "page".
    property var tiles: []
    property real minimum: 300
    property real gap: 12
    readonly property string title: "Einstellungen"
    // The width the tiles share, inside the padding.
    readonly property real innerWidth: Math.max(0, Math.min(hub.width, 1200) - 2 * 60)
    readonly property int columns: table.columnCount(hub.innerWidth, hub.minimum, hub.gap)
    readonly property real tileWidth: Math.floor((hub.innerWidth + hub.gap) / hub.columns) - hub.gap
    // A grid's cells share one height: that of the tallest tile at this width, so a subtitle that
    // takes a second line in a narrow column is shown whole.
    readonly property real tileHeight: Math.max(68, measure.height)

    signal tileActivated(var tile)

    SettingsHubTiles {
        id: table
    }

    // Unseen copies of the tiles at the grid's tile width, only to learn the tallest.
    Row {
        id: measure

        opacity: 0
        enabled: false

        Repeater {
            model: hub.tiles

            SettingsTile {
                required property var modelData

                width: hub.tileWidth
                symbol: modelData.icon
                text: modelData.title
                subtitle: modelData.subtitle
                Accessible.ignored: true
            }
        }
    }

    GridView {
        id: grid

        objectName: "settingsHubGrid"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        x: (hub.width - hub.innerWidth) / 2
        // Each cell carries the gap on its right, the last one too, so the grid reaches one gap
        // past the tiles.
        width: hub.innerWidth + hub.gap
        topMargin: 24
        bottomMargin: 24
        focus: true
        activeFocusOnTab: true
        clip: false
        keyNavigationEnabled: true
        keyNavigationWraps: false
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: Math.floor(grid.width / hub.columns)
        cellHeight: hub.tileHeight + hub.gap
        model: hub.tiles
        highlightFollowsCurrentItem: false
        currentIndex: 0

        T.ScrollBar.vertical: T.ScrollBar {
            policy: T.ScrollBar.AsNeeded
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: Theme.inkSecondary
                opacity: 0.5
            }
        }

        delegate: Item {
            id: cell

            required property var modelData
            required property int index

            width: grid.cellWidth
            height: grid.cellHeight

            SettingsTile {
                objectName: "settingsTile" + cell.index
                width: hub.tileWidth
                height: hub.tileHeight
                symbol: cell.modelData.icon
                text: cell.modelData.title
                subtitle: cell.modelData.subtitle
                isFocused: cell.GridView.isCurrentItem && grid.activeFocus
                onClicked: {
                    grid.currentIndex = cell.index;
                    grid.forceActiveFocus(Qt.MouseFocusReason);
                    hub.tileActivated(cell.modelData);
                }
            }
        }

        Keys.onReturnPressed: hub.activateCurrent()
        Keys.onEnterPressed: hub.activateCurrent()
        Keys.onSpacePressed: hub.activateCurrent()
    }

    function activateCurrent() {
        if (grid.currentIndex >= 0 && grid.currentIndex < hub.tiles.length)
            hub.tileActivated(hub.tiles[grid.currentIndex]);
    }
}
