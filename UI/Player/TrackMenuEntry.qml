import QtQuick
import QtQuick.Templates as T

// One entry of a track menu: a check mark on the chosen track, then the track's name verbatim.
T.ItemDelegate {
    id: entry

    required property var modelData
    required property int index
    // The menu's objectName: entries are found as "<menu>.entry<index>".
    property string menuName: ""

    signal chosen(int trackID)

    objectName: entry.menuName + ".entry" + entry.index
    width: Math.max(220, implicitWidth)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    focus: entry.index === 0
    Accessible.name: entry.modelData.name
    Accessible.checkable: true
    Accessible.checked: entry.modelData.isChecked

    onClicked: entry.chosen(entry.modelData.trackID)
    Keys.onReturnPressed: entry.clicked()
    Keys.onEnterPressed: entry.clicked()
    Keys.onDownPressed: entry.nextItemInFocusChain(true).forceActiveFocus()
    Keys.onUpPressed: entry.nextItemInFocusChain(false).forceActiveFocus()

    contentItem: TrackMenuEntryLabel {
        name: entry.modelData.name
        isChecked: entry.modelData.isChecked
    }

    background: Rectangle {
        radius: 8
        color: "white"
        opacity: entry.down ? 0.2 : (entry.hovered || entry.activeFocus ? 0.12 : 0)
    }
}
