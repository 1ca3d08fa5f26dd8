pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared

// A context menu in the program's look: a rounded panel of ContextMenuItems; a ContextMenu
// inside it becomes a submenu. openAt() opens it where a right click landed, openBelow() under
// the item that has keyboard focus (the Menu key, Shift+F10).
T.Menu {
    id: menu

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 6
    margins: 0
    // A submenu stands just clear of its parent, whose border stays whole.
    overlap: -2
    cascade: true
    focus: true

    delegate: ContextMenuItem {}

    // The item the menu was opened for; it gets the keyboard focus back when the menu closes,
    // unless the chosen entry gave it to something else (a sheet).
    property Item opener: null
    // Entries made when the menu first opens, after those declared in it: a screen makes one
    // menu for all of its tiles together with the screen, and most evenings never open it.
    property Component entries: null
    property bool madeEntries: false

    function makeEntries() {
        if (menu.madeEntries || !menu.entries)
            return;
        menu.madeEntries = true;
        const made = menu.entries.createObject(menu) as MenuEntries;
        if (!made)
            return;
        for (let index = 0; index < made.entries.length; ++index) {
            const entry = made.entries[index];
            const submenu = entry as T.Menu;
            if (submenu)
                menu.addMenu(submenu);
            else
                menu.addItem(entry as T.MenuItem);
        }
    }

    function openAt(item: Item, x: real, y: real) {
        menu.openInside(item, x, y, y);
    }
    function openBelow(item: Item) {
        menu.fromKeyboard = true;
        menu.openInside(item, 0, item.height + 4, -4);
    }

    // Where the menu was asked to open, in the window: its top left corner, and the bottom it
    // takes when it opens upwards.
    property point wantedPlace
    property real wantedBottom: 0
    // Only a menu opened through openAt() or openBelow(); one opened otherwise keeps its place.
    property bool keepsInside: false

    // Opens at (x, y) of the item, whole and inside the window: a menu that would run over the
    // right edge moves left, one that would run over the bottom opens upwards, ending at
    // `bottomWhenAbove` of the item.
    function openInside(item: Item, x: real, y: real, bottomWhenAbove: real) {
        menu.makeEntries();
        menu.opener = item;
        menu.wantedPlace = item.mapToItem(null, x, y);
        menu.wantedBottom = item.mapToItem(null, x, bottomWhenAbove).y;
        menu.keepsInside = true;
        menu.popup(item, x, y);
        menu.keepInside();
    }

    // Its size is known only once it shows, and grows as late entries appear.
    function keepInside() {
        const holder = menu.parent;
        const window = holder ? holder.Window.window : null;
        if (!menu.keepsInside || !menu.visible || !window || menu.width <= 0 || menu.height <= 0)
            return;
        const edge = 8;
        let left = Math.min(menu.wantedPlace.x, window.width - edge - menu.width);
        let top = menu.wantedPlace.y;
        if (top + menu.height > window.height - edge) {
            const above = menu.wantedBottom - menu.height;
            top = above >= edge ? above : window.height - edge - menu.height;
        }
        const inside = holder.mapFromItem(null, Math.max(edge, left), Math.max(edge, top));
        menu.x = inside.x;
        menu.y = inside.y;
    }

    // Opened from the keyboard, the menu starts on its first entry that can be chosen.
    property bool fromKeyboard: false
    onOpened: {
        menu.keepInside();
        menu.findSymbols();
        if (menu.fromKeyboard)
            menu.highlightFirst();
    }

    function highlightFirst() {
        for (let index = 0; index < menu.count; ++index) {
            const entry = menu.itemAt(index);
            if (entry && entry.visible && entry.enabled) {
                // The list first, then the menu, then the list follows the menu again: set the
                // other way round, the list's binding would run into itself.
                const list = menu.contentItem as ListView;
                list.currentIndex = index;
                menu.currentIndex = index;
                list.currentIndex = Qt.binding(() => menu.currentIndex);
                return;
            }
        }
    }

    // Whether a shown entry has a symbol: then every entry keeps its room, so that the texts
    // align. Learnt once the menu is open: only then do its entries tell whether they show.
    property bool hasSymbols: false

    function findSymbols() {
        let found = false;
        for (let index = 0; index < menu.count; ++index) {
            const entry = menu.itemAt(index) as ContextMenuItem;
            if (entry && entry.visible && entry.symbol.length > 0)
                found = true;
        }
        menu.hasSymbols = found;
    }

    onWidthChanged: menu.keepInside()
    onHeightChanged: menu.keepInside()
    onAboutToShow: menu.makeEntries()
    onClosed: {
        menu.keepsInside = false;
        menu.fromKeyboard = false;
        const opener = menu.opener;
        if (!opener || !opener.Window.window)
            return;
        const focused = opener.Window.activeFocusItem;
        if (!focused || focused === opener.Window.contentItem)
            opener.forceActiveFocus(Qt.PopupFocusReason);
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 220;
            for (let index = 0; index < menu.count; ++index) {
                const item = menu.itemAt(index);
                if (item && item.visible)
                    widest = Math.max(widest, item.implicitWidth);
            }
            return widest;
        }
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > menu.height : false
        clip: true
        currentIndex: menu.currentIndex
    }

    background: Rectangle {
        implicitWidth: 220
        radius: Theme.layout.cornerRadius / 2 + 4
        color: Theme.canvas
        border.width: 1
        border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.16)
    }
}
