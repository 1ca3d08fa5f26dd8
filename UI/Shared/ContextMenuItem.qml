import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// One entry of a ContextMenu: an optional symbol, the text, and an arrow when it opens a
// submenu. A destructive entry is drawn in the destructive colour. A hidden entry takes no room.
T.MenuItem {
    id: item

    property string symbol: ""
    property bool destructive: false

    readonly property color labelColor: highlighted ? (destructive ? Theme.textOnDestructive : Theme.textOnForeground)
                                                    : (destructive ? Theme.destructive : Theme.ink)

    implicitWidth: leftPadding + implicitContentWidth + rightPadding + (subMenu ? 24 : 0)
    implicitHeight: visible ? Math.max(Theme.layout.minimumControlHeight - 8, implicitContentHeight + topPadding + bottomPadding) : 0
    height: visible ? implicitHeight : 0
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    font: Theme.body

    contentItem: Row {
        spacing: 10

        // Kept, empty, where another entry of the menu has a symbol: the texts start alike.
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            visible: item.symbol.length > 0 || ((item.menu as ContextMenu)?.hasSymbols ?? false)
            symbol: item.symbol
            color: item.labelColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.labelColor
            opacity: item.enabled ? 1 : 0.5
        }
    }

    arrow: Icon {
        x: item.width - width - item.rightPadding
        y: (item.height - height) / 2
        width: 16
        height: 16
        visible: item.subMenu !== null
        symbol: "chevron.right"
        color: item.labelColor
    }

    background: Rectangle {
        radius: Theme.layout.cornerRadius / 2
        color: item.highlighted ? (item.destructive ? Theme.destructiveFill : Theme.foreground) : "transparent"
    }
}
