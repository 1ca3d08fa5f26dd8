pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Live
import Ondivo.Multiview
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Shared
import Ondivo.Theme

// The sheet from which a channel joins the multiview or takes a picture's place: the sources as
// chips (favourites, the last channel, the live groups), a search over every channel, and the
// grid of channels; one already running is dimmed, checked and cannot be picked. It shows while
// the model picks a channel; its state is made afresh at every opening.
Sheet {
    id: sheet

    required property MultiviewModel model
    required property LiveTVViewModel live
    property OrganizationModel organization: null
    property ParentalControl parental: null
    property ChannelTileStyle tileStyle: ChannelTileStyle {}
    property ViewClock clock: null

    // Only for the sheet's size, which follows the window.
    readonly property MultiviewPickerModel sizing: MultiviewPickerModel {}
    readonly property size frame: sheet.sizing.sheetSize(
        Qt.size(sheet.parent ? sheet.parent.width : 0, sheet.parent ? sheet.parent.height : 0))

    objectName: "pickerSheet"
    width: sheet.frame.width
    height: sheet.frame.height
    padding: 0

    function follow() {
        if (sheet.model.isPickingChannel)
            sheet.open();
        else
            sheet.close();
    }

    Component.onCompleted: sheet.follow()

    Connections {
        target: sheet.model
        function onIsPickingChannelChanged() {
            sheet.follow();
        }
    }

    // Escape ends the picking, as "Abbrechen" does.
    onClosed: if (sheet.model.isPickingChannel) sheet.model.isPickingChannel = false

    Item {
        anchors.fill: parent

        // The content is made at every opening and dropped at closing, so each picking starts
        // with the picker's initial state.
        Repeater {
            model: sheet.model.isPickingChannel ? 1 : 0

            delegate: FocusScope {
                id: content

                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                focus: true

                MultiviewPickerModel {
                    id: picker
                    multiview: sheet.model
                    live: sheet.live
                    organization: sheet.organization
                    parental: sheet.parental
                    clock: sheet.clock
                }

                Component.onCompleted: {
                    picker.appear();
                    search.forceActiveFocus();
                }

                Item {
                    id: header

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: 72

                    PillButtonStyle {
                        id: cancelButton
                        objectName: "pickerCancel"
                        anchors.left: parent.left
                        anchors.leftMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Abbrechen")
                        onClicked: picker.cancel()
                    }

                    Text {
                        objectName: "pickerTitle"
                        anchors.left: cancelButton.right
                        anchors.leftMargin: 16
                        anchors.right: search.left
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: picker.title
                        font: Theme.title2
                        color: Theme.ink
                        elide: Text.ElideRight
                    }

                    BrandFieldStyle {
                        id: search
                        objectName: "pickerSearch"
                        anchors.right: parent.right
                        anchors.rightMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(320, header.width * 0.4)
                        placeholderText: qsTr("Sender suchen")
                        text: picker.query
                        onTextEdited: picker.query = search.text
                        KeyNavigation.tab: chips.visible ? chipRow : grid
                    }
                }

                Flickable {
                    id: chips

                    objectName: "pickerSources"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: header.bottom
                    height: picker.query === "" ? chipRow.height + 28 : 0
                    visible: picker.query === ""
                    contentWidth: chipRow.width + 48
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds

                    Row {
                        id: chipRow
                        x: 24
                        y: 14
                        spacing: 10

                        Repeater {
                            model: picker.sources

                            delegate: PillButtonStyle {
                                required property var modelData

                                objectName: "source:" + modelData.key
                                text: modelData.title
                                isProminent: picker.sourceKey === modelData.key
                                onClicked: picker.sourceKey = modelData.key
                            }
                        }
                    }
                }

                Item {
                    id: area

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: chips.bottom
                    anchors.bottom: parent.bottom

                    Text {
                        objectName: "pickerMessage"
                        anchors.fill: parent
                        anchors.margins: 40
                        visible: picker.message !== ""
                        text: picker.message
                        font: Theme.body
                        color: Theme.inkSecondary
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }

                    GridView {
                        id: grid

                        readonly property real minimum: sheet.tileStyle.artworkWidth
                        readonly property real inner: width - 48
                        readonly property int columns: picker.columnCount(grid.inner, grid.minimum)
                        readonly property real cellSize: Math.min(grid.minimum * 1.3,
                                                                  (grid.inner - (grid.columns - 1) * 24) / grid.columns)

                        objectName: "pickerGrid"
                        anchors.fill: parent
                        visible: picker.message === ""
                        clip: true
                        leftMargin: 24
                        // Each cell carries the gap on its right, the last one too: the right
                        // margin leaves that gap out, or the view would find one column fewer.
                        rightMargin: 0
                        topMargin: 16
                        bottomMargin: 16
                        cellWidth: grid.cellSize + 24
                        cellHeight: grid.cellSize * 9 / 16 + 8 + Theme.smallMedium.pixelSize * 1.4 + 24
                        keyNavigationWraps: false
                        model: picker.channels
                        boundsBehavior: Flickable.StopAtBounds
                        T.ScrollBar.vertical: T.ScrollBar {
                            id: scrollBar
                            policy: T.ScrollBar.AsNeeded
                            contentItem: Rectangle {
                                implicitWidth: 6
                                radius: 3
                                color: Theme.inkSecondary
                                opacity: scrollBar.active ? 0.6 : 0.3
                            }
                        }

                        delegate: ArtworkButtonStyle {
                            id: cell

                            required property string rowID
                            required property string title
                            required property string image
                            required property bool running

                            objectName: "channel:" + cell.rowID
                            width: grid.cellSize
                            enabled: !cell.running
                            Accessible.name: cell.title
                            onClicked: picker.pick(cell.rowID)

                            Column {
                                width: grid.cellSize
                                spacing: 8
                                opacity: cell.running ? 0.5 : 1

                                ChannelArtwork {
                                    width: grid.cellSize
                                    height: grid.cellSize * 9 / 16
                                    logoURL: cell.image
                                    name: cell.title
                                    cornerRadius: 12
                                    isFocused: cell.visualFocus

                                    Icon {
                                        objectName: "runningMark"
                                        anchors.top: parent.top
                                        anchors.right: parent.right
                                        anchors.margins: 8
                                        width: 22
                                        height: 22
                                        visible: cell.running
                                        symbol: "checkmark.circle.fill"
                                        color: Theme.orange
                                        innerColor: Theme.inkOnAccent
                                    }
                                }

                                Text {
                                    width: grid.cellSize
                                    text: cell.title
                                    textFormat: Text.PlainText
                                    font: Theme.smallMedium
                                    color: Theme.ink
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
