import QtQuick
import QtQuick.Layouts
import Ondivo.Theme

// A row of a form: a label and its value. Tab, Up and Down move between rows; Return, Space or a
// click activate the row. `trailing` holds what stands right of the value (a switch, a chevron).
FocusScope {
    id: row

    property string label: ""
    property string value: ""
    property bool showsChevron: false
    // A row that acts rather than shows (a button row) may take the accent or destructive colour.
    property color labelColor: Theme.ink
    default property alias trailing: trailingSlot.data

    // Up and Down report through moveRequested instead of walking the focus chain, for a row of a
    // list that brings its next row into being first.
    property bool movesItself: false

    signal activated
    signal moveRequested(bool forward)

    // Until its section has a width, a row stands at its own: a column skips rows of no width, so
    // a section without header and footer would otherwise never learn a size from its rows.
    width: parent && parent.width > 0 ? parent.width : implicitWidth
    implicitWidth: content.implicitWidth + 2 * Theme.layout.cardPadding
    implicitHeight: Math.max(Theme.layout.minimumControlHeight + Theme.layout.spacingSmall,
                             content.implicitHeight + 2 * Theme.layout.spacingMedium)
    activeFocusOnTab: enabled
    opacity: enabled ? 1 : 0.5

    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()
    Keys.onUpPressed: {
        if (row.movesItself)
            row.moveRequested(false);
        else
            row.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
    }
    Keys.onDownPressed: {
        if (row.movesItself)
            row.moveRequested(true);
        else
            row.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            row.forceActiveFocus(Qt.MouseFocusReason);
            row.activated();
        }
    }

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.leftMargin: Theme.layout.cardPadding
        anchors.rightMargin: Theme.layout.cardPadding
        spacing: Theme.layout.spacingMedium

        Text {
            Layout.fillWidth: true
            text: row.label
            font: Theme.body
            color: row.labelColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Text {
            objectName: "rowValue"
            text: row.value
            font: Theme.body
            color: Theme.inkSecondary
            elide: Text.ElideRight
            textFormat: Text.PlainText
            visible: text.length > 0
        }

        Item {
            id: trailingSlot

            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }

        Icon {
            symbol: "chevron.right"
            color: Theme.inkSecondary
            visible: row.showsChevron
        }
    }

    FocusLift {
        anchors.fill: parent
        anchors.margins: 3
        radius: Theme.layout.fieldCornerRadius
        isActive: row.activeFocus
    }
}
