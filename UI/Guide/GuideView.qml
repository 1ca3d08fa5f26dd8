pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Guide

// The programme guide of the live tab: one live group at a time as a three-hour grid of its
// channels, with the group menu and the paging controls above it. A channel label plays the
// channel; a programme opens its sheet, whose choice plays only once the sheet has gone.
//
// Only the rows on screen (and a few beyond) exist; a row makes only the cells of its
// programmes wide enough to draw. The arrow keys move between cells: left and right in time,
// up and down between channels at the time under focus; Return opens the programme or, on a
// channel label, plays the channel.
FocusScope {
    id: view

    required property GuideViewModel model
    required property EPGModel epg
    required property OrganizationModel organization
    required property ParentalControl parental
    required property ViewClock clock

    readonly property real labelWidth: 110
    readonly property real rowHeight: 56
    readonly property real sidePadding: 12
    readonly property real rulerHeight: 28
    readonly property real rowSpacing: 8
    readonly property real timelineWidth: view.model.timelineWidth(view.width, view.labelWidth, view.sidePadding)
    // Read once for the six labels: the model formats all six each time it is asked.
    readonly property var rulerLabels: view.model.rulerLabels

    // The grid loads again whenever the guide is imported anew, an unlock begins or ends, or the
    // user's lists change; a newer load always wins over one still running.
    readonly property bool isUnlocked: view.unlockedAt(view.parental.unlockedUntil, view.clock.now)
    readonly property string loadKey: view.epg.revision + "/" + view.isUnlocked + "/" + view.organization.revision // qmllint disable

    // Keyboard focus in the grid: the row, whether focus is in its timeline or on its channel
    // label, the position of the focused cell among the row's cells (-1 in a row without one) and
    // the point of the timeline that moving between rows keeps.
    property int focusRow: 0
    property bool focusInTimeline: false
    property int focusCell: -1
    property real focusX: 0

    // The programme whose sheet is open, and the playback chosen in it, which starts only once
    // the sheet has closed.
    property string selectedChannelID: ""
    property real selectedStart: 0
    property var pending: null
    property ProgrammeDetail detail: null
    property GuideGroupMenu groupMenu: null

    // The window depends on the clock; passing both makes the binding follow each.
    function unlockedAt(until: date, now: real): bool {
        return view.parental.isUnlocked();
    }

    function cellsOf(row: int): var {
        return view.model.cells(view.model.channelIDAt(row), view.timelineWidth, view.model.windowStartSeconds,
                                view.model.programmeRevision, view.clock.now);
    }

    function focusCellOf(row: int): void {
        view.focusCell = view.focusInTimeline ? view.model.cellAt(view.cellsOf(row), view.focusX) : -1;
    }

    function moveRow(step: int): void {
        const count = view.model.channels.count;
        if (count === 0)
            return;
        const row = Math.max(0, Math.min(count - 1, view.focusRow + step));
        if (row === view.focusRow)
            return;
        view.focusRow = row;
        view.focusCellOf(row);
        rows.positionViewAtIndex(row, ListView.Contain);
    }

    function moveCell(step: int): void {
        const cells = view.cellsOf(view.focusRow);
        if (!view.focusInTimeline) {
            if (step < 0 || cells.length === 0)
                return;
            view.focusInTimeline = true;
            view.focusCell = 0;
        } else {
            const cell = view.focusCell + step;
            if (cell < 0) {
                view.focusInTimeline = false;
                view.focusCell = -1;
                return;
            }
            if (cell >= cells.length)
                return;
            view.focusCell = cell;
        }
        view.focusX = cells[view.focusCell].x + cells[view.focusCell].width / 2;
    }

    function activate(): void {
        const channelID = view.model.channelIDAt(view.focusRow);
        if (channelID.length === 0)
            return;
        if (!view.focusInTimeline) {
            view.model.playChannel(channelID);
            return;
        }
        const cells = view.cellsOf(view.focusRow);
        if (view.focusCell >= 0 && view.focusCell < cells.length)
            view.openProgramme(channelID, cells[view.focusCell].start);
    }

    function openProgramme(channelID: string, start: real): void {
        view.selectedChannelID = channelID;
        view.selectedStart = start;
        const sheet = view.programmeSheet();
        sheet.info = view.model.programmeDetail(channelID, start, view.clock.now);
        sheet.open();
    }

    function choose(kind: string): void {
        view.pending = { kind: kind, channelID: view.selectedChannelID, start: view.selectedStart };
        view.programmeSheet().close();
    }

    // The sheet and the group menu are made the first time they are needed, so that showing the
    // grid does not wait for them; once made they stay.
    function programmeSheet(): ProgrammeDetail {
        if (!view.detail)
            view.detail = detailMaker.createObject(view) as ProgrammeDetail;
        return view.detail;
    }

    function openGroupMenu(): void {
        if (!view.groupMenu)
            view.groupMenu = groupMenuMaker.createObject(view) as GuideGroupMenu;
        view.groupMenu.names = view.model.allowedGroupNames();
        view.groupMenu.openBelow(groupButton);
    }

    function startPendingPlayback(): void {
        const playback = view.pending;
        if (!playback)
            return;
        view.pending = null;
        if (playback.kind === "live")
            view.model.playChannel(playback.channelID);
        else
            view.model.playCatchup(playback.channelID, playback.start);
    }

    onLoadKeyChanged: view.model.reload()
    Component.onCompleted: view.model.reload()

    Connections {
        target: view.model

        // Focus stays in the grid when the group changes or rows go.
        function onChannelsChanged() {
            view.focusRow = Math.max(0, Math.min(view.focusRow, view.model.channels.count - 1));
            view.focusCellOf(view.focusRow);
        }
        function onProgrammesChanged() {
            view.focusCellOf(view.focusRow);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            objectName: "toolbar"
            Layout.fillWidth: true
            Layout.leftMargin: view.sidePadding
            Layout.rightMargin: view.sidePadding
            Layout.topMargin: 8
            spacing: 20

            PillButtonStyle {
                id: groupButton

                objectName: "groupMenuButton"
                text: view.model.selectedGroupName.length > 0 ? view.model.selectedGroupName : qsTr("Gruppe")
                Accessible.name: text
                Layout.maximumWidth: 360
                contentItem: Row {
                    spacing: Theme.layout.spacingSmall

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        symbol: "line.3.horizontal.decrease.circle"
                        color: groupButton.isHighlighted ? Theme.textOnForeground : Theme.ink
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 300)
                        text: groupButton.text
                        font: groupButton.font
                        color: groupButton.isHighlighted ? Theme.textOnForeground : Theme.ink
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
                onClicked: view.openGroupMenu()
            }

            Item {
                Layout.fillWidth: true
            }

            PillButtonStyle {
                id: earlierButton

                objectName: "earlierButton"
                Accessible.name: qsTr("3 Stunden zurück")
                contentItem: Icon {
                    implicitWidth: 20
                    implicitHeight: 20
                    symbol: "chevron.left"
                    color: earlierButton.isHighlighted ? Theme.textOnForeground : Theme.ink
                }
                onClicked: view.model.shiftWindow(-3)
            }

            PillButtonStyle {
                objectName: "nowButton"
                text: qsTr("Jetzt")
                onClicked: view.model.showNow()
            }

            PillButtonStyle {
                id: laterButton

                objectName: "laterButton"
                Accessible.name: qsTr("3 Stunden vor")
                contentItem: Icon {
                    implicitWidth: 20
                    implicitHeight: 20
                    symbol: "chevron.right"
                    color: laterButton.isHighlighted ? Theme.textOnForeground : Theme.ink
                }
                onClicked: view.model.shiftWindow(3)
            }
        }

        Text {
            objectName: "errorLine"
            Layout.fillWidth: true
            Layout.leftMargin: view.sidePadding
            Layout.rightMargin: view.sidePadding
            visible: text.length > 0
            text: view.model.errorMessage
            font: Theme.body
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        FocusScope {
            id: grid

            objectName: "grid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: view.sidePadding
            Layout.rightMargin: view.sidePadding
            focus: true
            activeFocusOnTab: true
            clip: true

            Keys.onUpPressed: view.moveRow(-1)
            Keys.onDownPressed: view.moveRow(1)
            Keys.onLeftPressed: view.moveCell(-1)
            Keys.onRightPressed: view.moveCell(1)
            Keys.onReturnPressed: view.activate()
            Keys.onEnterPressed: view.activate()

            // The ruler stays above the rows while they scroll.
            Item {
                id: ruler

                objectName: "ruler"
                width: parent.width
                height: view.rulerHeight + 8

                // Six labels always: a moved window changes their texts, not the items.
                Repeater {
                    model: 6

                    delegate: Text {
                        required property int index

                        x: view.labelWidth + view.timelineWidth * index / 6
                        y: 4
                        height: view.rulerHeight
                        verticalAlignment: Text.AlignVCenter
                        text: view.rulerLabels[index] ?? ""
                        font: Theme.small
                        color: Theme.inkSecondary
                    }
                }
            }

            ListView {
                id: rows

                objectName: "rows"
                anchors.fill: parent
                anchors.topMargin: ruler.height + view.rowSpacing
                clip: true
                model: view.model.channels
                spacing: view.rowSpacing
                // Rows are made as they scroll near; a few screens' worth stays ready.
                cacheBuffer: Math.round(2 * view.rowHeight)
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: view.focusRow
                highlightFollowsCurrentItem: false

                // A row is the label, the timeline with its cells, one focus ring that moves to
                // what has focus and one mouse area for all of it: items repeat per cell only
                // where they draw.
                delegate: Item {
                    id: row

                    required property string rowID
                    required property string title
                    required property int number
                    required property int index

                    readonly property bool hasFocusRow: grid.activeFocus && view.focusRow === row.index
                    // The cell under focus in this row; null while focus is elsewhere or on the
                    // label. The count is read so that cells made later are found.
                    readonly property Item focusedCell: row.hasFocusRow && view.focusInTimeline
                                                        && cellRepeater.count > view.focusCell
                                                        ? cellRepeater.itemAt(view.focusCell) : null

                    objectName: "row_" + row.rowID
                    width: rows.width
                    height: view.rowHeight

                    Rectangle {
                        id: label

                        objectName: "label_" + row.rowID
                        width: view.labelWidth - 4
                        height: view.rowHeight
                        radius: 6
                        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)

                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            verticalAlignment: Text.AlignVCenter
                            text: row.number > 0 ? row.number + "  " + row.title : row.title
                            font: Theme.smallMedium
                            color: Theme.ink
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                    }

                    Item {
                        id: timeline

                        x: view.labelWidth
                        width: view.timelineWidth
                        height: view.rowHeight
                        clip: true

                        // The cells alone, so that a point finds the cell drawn there.
                        Item {
                            id: cellLayer

                            anchors.fill: parent

                            // A moved window gives these cells new values; the items stay.
                            Repeater {
                                id: cellRepeater

                                model: GuideRowCells {
                                    guide: view.model
                                    channelID: row.rowID
                                    timelineWidth: view.timelineWidth
                                    now: view.clock.now
                                }

                                delegate: ProgrammeCell {
                                    id: cell

                                    objectName: cell.shown ? "cell_" + row.rowID + "_" + cell.index : ""
                                    height: view.rowHeight - 4
                                    isFocused: row.focusedCell === cell
                                }
                            }
                        }
                    }

                    // On the label while focus is there, else on the focused cell, inside the
                    // timeline's clip as the cells' own rings were.
                    FocusLift {
                        parent: row.focusedCell ? timeline : label
                        x: row.focusedCell ? row.focusedCell.x : 0
                        z: 1
                        width: row.focusedCell ? row.focusedCell.width : label.width
                        height: row.focusedCell ? row.focusedCell.height : label.height
                        radius: 6
                        isActive: row.hasFocusRow && (row.focusedCell !== null || !view.focusInTimeline)
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: mouse => {
                            if (mouse.x < label.width) {
                                view.focusRow = row.index;
                                view.focusInTimeline = false;
                                view.focusCell = -1;
                                grid.forceActiveFocus(Qt.MouseFocusReason);
                                view.model.playChannel(row.rowID);
                                return;
                            }
                            // The topmost shown cell under the pointer: a later programme covers
                            // an earlier one.
                            const cell = cellLayer.childAt(mouse.x - timeline.x, mouse.y) as ProgrammeCell;
                            if (!cell)
                                return;
                            view.focusRow = row.index;
                            view.focusInTimeline = true;
                            view.focusCell = cell.index;
                            view.focusX = cell.cellX + cell.cellWidth / 2;
                            grid.forceActiveFocus(Qt.MouseFocusReason);
                            view.openProgramme(row.rowID, cell.start);
                        }
                    }
                }
            }

            // The line at the present moment; it takes no clicks.
            Rectangle {
                readonly property real fraction: view.model.nowLineFraction(view.clock.now,
                                                                            view.model.windowStartSeconds)

                objectName: "nowLine"
                visible: fraction >= 0
                x: view.labelWidth + view.timelineWidth * Math.max(0, fraction) - 1
                y: 4
                z: 3
                width: 2
                height: rows.y + Math.min(rows.height, rows.contentHeight) - 4
                color: Theme.accent
            }
        }
    }

    Component {
        id: groupMenuMaker

        GuideGroupMenu {
            objectName: "groupMenu"
            onChosen: name => view.model.selectGroup(name)
        }
    }

    Component {
        id: detailMaker

        ProgrammeDetail {
            objectName: "programmeDetail"
            width: Math.min(620, view.width - 2 * Theme.layout.pagePadding)
            maximumHeight: Math.min(520, view.height - 2 * Theme.layout.pagePadding)
            onWatchNow: view.choose("live")
            onCatchUp: view.choose("catchup")
            onClosed: {
                view.selectedChannelID = "";
                view.startPendingPlayback();
                grid.forceActiveFocus(Qt.OtherFocusReason);
            }
        }
    }
}
