import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Organization
import Ondivo.Live

// A group tile that does something: an open group's tile opens the group's page, a locked one
// asks for the PIN and never opens. Either carries the group's menu (right click, the Menu key,
// Shift+F10).
T.AbstractButton {
    id: link

    required property string groupName
    required property string title
    required property var channelCount
    required property bool isLocked
    property GroupContextMenu groupMenu: null

    signal opened
    signal unlockRequested

    objectName: "category-" + groupName
    implicitWidth: 170
    implicitHeight: 100
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.name: link.title + ", " + (link.contentItem as CategoryTile).countText
    onClicked: link.isLocked ? link.unlockRequested() : link.opened()

    function openMenuBelow() {
        if (!link.groupMenu)
            return;
        link.groupMenu.groupName = link.groupName;
        link.groupMenu.openBelow(link);
    }

    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    Keys.onMenuPressed: link.openMenuBelow()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            link.openMenuBelow();
            event.accepted = true;
        }
    }

    contentItem: CategoryTile {
        groupName: link.groupName
        title: link.title
        channelCount: link.channelCount
        isLocked: link.isLocked
    }

    FocusLift {
        anchors.fill: parent
        radius: 12
        isActive: link.activeFocus
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            if (!link.groupMenu)
                return;
            link.groupMenu.groupName = link.groupName;
            link.groupMenu.openAt(link, eventPoint.position.x, eventPoint.position.y);
        }
    }
}
