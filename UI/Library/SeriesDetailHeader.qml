pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Library

// The top of the series page, the header of its episode list: poster, name, facts, plot and
// cast, then by the state of the detail a spinner, the failure, the note that there are no
// episodes, or the season picker with its menu.
FocusScope {
    id: header

    required property SeriesDetailModel model

    // Down from the season picker: on to the episodes.
    signal leaveDown

    height: headerColumn.height + 48 + 28
    focus: true

    Column {
        id: headerColumn

        x: 48
        y: 48
        width: parent.width - 96
        spacing: 28

        Row {
            width: parent.width
            spacing: 32

            PosterCard {
                title: ""
                posterURL: header.model.posterURL
                Accessible.ignored: true
            }

            Column {
                width: parent.width - 120 - parent.spacing
                spacing: 12

                Text {
                    objectName: "seriesName"
                    width: parent.width
                    text: header.model.title
                    textFormat: Text.PlainText
                    font: Theme.display
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "factLine"
                    width: parent.width
                    visible: text.length > 0
                    text: header.model.factLine
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "plot"
                    width: parent.width
                    visible: header.model.plot !== undefined
                    text: header.model.plot ?? ""
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "cast"
                    width: parent.width
                    visible: header.model.cast !== undefined
                    text: qsTr("Besetzung: ") + (header.model.cast ?? "")
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                }
            }
        }

        Spinner {
            objectName: "detailSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: header.model.phase === LoadPhase.Loading
        }

        Text {
            objectName: "detailFailure"
            width: parent.width
            visible: header.model.phase === LoadPhase.Failed
            text: qsTr("Details nicht verfügbar: ") + header.model.phaseMessage
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "noEpisodes"
            visible: header.model.phase === LoadPhase.Ready && !header.model.hasSeasons
            text: qsTr("Für diese Serie sind keine Episoden vorhanden.")
            font: Theme.body
            color: Theme.inkSecondary
        }

        SymbolPillButton {
            id: seasonPicker

            objectName: "seasonPicker"
            visible: header.model.phase === LoadPhase.Ready && header.model.hasSeasons
            focus: true
            symbol: "chevron.up.chevron.down"
            text: header.model.selectedSeasonTitle
            Accessible.name: qsTr("Staffel")
            onClicked: seasonMenu.openBelow(seasonPicker)
            Keys.onDownPressed: header.leaveDown()
        }
    }

    ContextMenu {
        id: seasonMenu

        objectName: "seasonMenu"

        Instantiator {
            model: header.model.seasonNumbers

            ContextMenuItem {
                required property var modelData

                objectName: "season-" + modelData
                text: header.model.seasonTitle(modelData)
                symbol: text === header.model.selectedSeasonTitle ? "checkmark" : ""
                onTriggered: header.model.selectSeason(modelData)
            }

            onObjectAdded: (index, object) => seasonMenu.insertItem(index, object as ContextMenuItem)
            onObjectRemoved: (index, object) => seasonMenu.removeItem(object as ContextMenuItem)
        }
    }
}
