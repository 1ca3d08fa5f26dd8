pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Library

// The ready state of a library page: the visible groups in a list on the left and the posters of
// the chosen group on the right, or a lock pane when the PIN locks it, or a failure text. Moving
// the focus through the list chooses the focused group; its posters follow after a short pause.
// Choosing a poster emits itemChosen() for the page to open.
FocusScope {
    id: split

    required property VODCatalogModel catalog
    required property OrganizationModel organization
    required property ParentalControl parental
    property real listWidth: 280
    property BackdropState backdrop: null
    readonly property alias model: splitModel
    // The name of the group whose menu is open.
    property string menuGroup: ""

    signal itemChosen(string itemID)

    function focusPosters() {
        if (posterGrid.count === 0)
            return;
        if (posterGrid.currentIndex < 0)
            posterGrid.currentIndex = 0;
        posterGrid.forceActiveFocus(Qt.TabFocusReason);
        posterGrid.currentItem.forceActiveFocus(Qt.TabFocusReason);
    }

    function focusList() {
        groupList.forceActiveFocus(Qt.TabFocusReason);
    }

    CategorySplitModel {
        id: splitModel

        catalog: split.catalog
        organization: split.organization
        parental: split.parental
        onSelectionChanged: groupList.currentIndex = Math.max(0, splitModel.groups.indexOf(splitModel.selectedName))
    }

    // The height of a poster card with two title lines and its subtitle, so that every cell of
    // the grid is as tall.
    FontMetrics {
        id: titleMetrics

        font: Theme.smallMedium
    }

    FontMetrics {
        id: subtitleMetrics

        font: Theme.small
    }

    ListView {
        id: groupList

        objectName: "groupList"
        x: 60
        y: 8
        width: split.listWidth
        height: split.height - 8
        clip: true
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        spacing: 6
        topMargin: 12
        bottomMargin: 12
        leftMargin: 6
        rightMargin: 6
        boundsBehavior: Flickable.StopAtBounds
        model: splitModel.groups

        Keys.onRightPressed: split.focusPosters()
        Keys.onMenuPressed: split.openMenu(groupList.currentItem?.children[0] ?? null)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                split.openMenu(groupList.currentItem?.children[0] ?? null);
                event.accepted = true;
            }
        }

        delegate: FocusScope {
            id: slot

            required property string rowID
            required property string title
            required property int count
            required property bool isLocked

            width: ListView.view.width - 12
            height: entry.implicitHeight
            focus: ListView.isCurrentItem

            CategoryRow {
                id: entry

                objectName: "group-" + slot.rowID
                width: parent.width
                focus: true
                groupName: slot.rowID
                title: slot.title
                count: slot.count
                isLocked: slot.isLocked
                isSelected: slot.rowID === splitModel.selectedName
                onClicked: splitModel.selectedID = slot.rowID
                onActiveFocusChanged: if (entry.activeFocus) splitModel.selectedID = slot.rowID

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: split.openMenu(entry)
                }
            }
        }
    }

    function openMenu(entry: Item) {
        const row = entry as CategoryRow;
        if (!row)
            return;
        split.menuGroup = row.groupName;
        groupMenu.openBelow(row);
    }

    GroupContextMenu {
        id: groupMenu

        objectName: "groupMenu"
        organization: split.organization
        groupName: split.menuGroup
        area: splitModel.area
        groupNames: splitModel.allGroupNames
    }

    Item {
        id: pane

        x: groupList.x + groupList.width + 24
        y: 8
        width: split.width - x - 60
        height: split.height - 8

        Column {
            objectName: "lockPane"
            visible: splitModel.isSelectedLocked
            anchors.centerIn: parent
            spacing: 16

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Theme.display.pixelSize
                height: Theme.display.pixelSize
                symbol: "lock"
                color: Theme.inkSecondary
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Gesperrt"
                font: Theme.headline
                color: Theme.ink
            }

            PillButtonStyle {
                objectName: "unlockButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Entsperren"
                isProminent: true
                onClicked: {
                    if (!split.parental.isPromptingPIN)
                        split.parental.isPromptingPIN = true;
                }
            }
        }

        Text {
            objectName: "loadFailure"
            visible: !splitModel.isSelectedLocked && splitModel.loadFailed
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: "Die Inhalte dieser Gruppe konnten nicht geladen werden."
            font: Theme.body
            color: Theme.inkSecondary
        }

        GridView {
            id: posterGrid

            readonly property int columns: Math.max(1, Math.floor((width - 16 + 24) / (120 + 24)))

            objectName: "posterGrid"
            visible: !splitModel.isSelectedLocked && !splitModel.loadFailed
            anchors.fill: parent
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            topMargin: 16
            bottomMargin: 16
            leftMargin: 8
            rightMargin: 8
            cellWidth: Math.floor((width - 16) / columns)
            cellHeight: 180 + 6 + 2 * titleMetrics.height + 6 + subtitleMetrics.height + 24
            // Posters load for what is on screen and one screen ahead.
            cacheBuffer: Math.max(0, height)
            boundsBehavior: Flickable.StopAtBounds
            model: splitModel.items

            Keys.priority: Keys.AfterItem
            Keys.onLeftPressed: split.focusList()

            delegate: FocusScope {
                id: cell

                required property int index
                required property string rowID
                required property string title
                required property string subtitle
                required property string image

                width: posterGrid.cellWidth
                height: posterGrid.cellHeight
                focus: GridView.isCurrentItem

                PosterLink {
                    objectName: "poster-" + cell.rowID
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 0
                    focus: true
                    focusPolicy: Qt.ClickFocus
                    itemID: cell.rowID
                    title: cell.title
                    subtitle: cell.subtitle
                    posterURL: cell.image
                    backdrop: split.backdrop
                    onActivated: id => {
                        posterGrid.currentIndex = cell.index;
                        split.itemChosen(id);
                    }
                }
            }
        }
    }
}
