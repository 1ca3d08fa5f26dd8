pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Shell
import QtQuick.Controls.Basic
import Ondivo.Theme

// The visible tabs in the user's order, as the sidebar's column or the tab bar's row. The arrow
// keys move the selection; the context menu (right click, Menu key, Shift+F10) moves or hides a
// tab and shows all tabs again.
ListView {
    id: list

    required property TabCustomization customization
    required property MainTabModel tabs
    property bool horizontal: false

    // Where the tab stands in the user's order; -1 when it is not there.
    function position(tabID: string): int {
        const order = list.customization.order;
        for (let index = 0; index < order.length; ++index) {
            if (order[index] === tabID)
                return index;
        }
        return -1;
    }

    objectName: "tabList"
    orientation: horizontal ? ListView.Horizontal : ListView.Vertical
    spacing: horizontal ? 4 : 2
    interactive: false
    focus: true
    activeFocusOnTab: true
    keyNavigationEnabled: false
    implicitHeight: horizontal ? Theme.layout.minimumControlHeight : contentHeight
    implicitWidth: horizontal ? contentWidth : 220
    model: customization.visibleTabs

    // The selected tab's place among the shown ones.
    function selectedIndex(): int {
        return list.customization.visibleTabs.indexOf(list.tabs.selection);
    }

    function select(index: int) {
        const entry = list.itemAtIndex(index) as SidebarTab;
        if (entry)
            list.tabs.selection = entry.tabID;
    }

    function openMenu(index: int) {
        const entry = list.itemAtIndex(index) as SidebarTab;
        if (!entry)
            return;
        menu.tabID = entry.tabID;
        menu.popup(entry, 0, entry.height);
    }

    Keys.onPressed: event => {
        const back = list.horizontal ? Qt.Key_Left : Qt.Key_Up;
        const forward = list.horizontal ? Qt.Key_Right : Qt.Key_Down;
        if (event.key === back) {
            list.select(list.selectedIndex() - 1);
            event.accepted = true;
        } else if (event.key === forward) {
            list.select(list.selectedIndex() + 1);
            event.accepted = true;
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            list.openMenu(list.selectedIndex());
            event.accepted = true;
        }
    }

    delegate: SidebarTab {
        required property int index
        required property string rowID
        required property string subtitle

        tabID: rowID
        symbol: subtitle
        width: list.horizontal ? implicitWidth : list.width
        compact: list.horizontal
        isSelected: list.tabs.selection === rowID
        hasListFocus: list.activeFocus
        onActivated: {
            list.forceActiveFocus(Qt.MouseFocusReason);
            list.select(index);
        }
        onMenuRequested: list.openMenu(index)
    }

    Menu {
        id: menu

        property string tabID: ""

        MenuItem {
            text: "Nach oben"
            enabled: list.position(menu.tabID) > 0
            onTriggered: list.customization.move(menu.tabID, -1)
        }
        MenuItem {
            text: "Nach unten"
            enabled: list.position(menu.tabID) < list.customization.order.length - 1
            onTriggered: list.customization.move(menu.tabID, 1)
        }
        MenuItem {
            text: "Ausblenden"
            enabled: list.count > 1
            onTriggered: list.customization.setHidden(menu.tabID, true)
        }
        MenuItem {
            text: "Alle Tabs einblenden"
            onTriggered: list.customization.reset()
        }
    }
}
