pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Player
import Ondivo.Library

// The page of one movie: its poster with the watch progress, its name, the facts (year, running
// time, rating, genre), the buttons to play or resume it and to mark it watched, and once the
// source has answered its plot, cast and director. Both buttons work in every state: before the
// detail has loaded, play uses the library item alone. The progress is read again whenever the
// player reports a change of watch state.
FocusScope {
    id: view

    required property MovieDetailModel model
    required property VODPlayerModel player
    property string backTitle: ""

    signal back

    objectName: "movieDetail"

    Component.onCompleted: {
        view.model.startLoad();
        view.model.startLoadProgress();
    }

    Connections {
        target: view.player

        function onProgressRevisionChanged() {
            view.model.startLoadProgress();
        }
    }

    DetailTopBar {
        id: bar

        width: parent.width
        backTitle: view.backTitle
        title: view.model.title
        onBack: view.back()
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        anchors.topMargin: bar.height
        clip: true
        contentHeight: content.height + 96
        boundsBehavior: Flickable.StopAtBounds

        T.ScrollBar.vertical: T.ScrollBar {
            policy: T.ScrollBar.AsNeeded
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: Theme.inkSecondary
                opacity: 0.5
            }
        }

        Row {
            id: content

            x: 48
            y: 48
            width: scroller.width - 96
            spacing: 32

            PosterCard {
                objectName: "moviePoster"
                title: ""
                posterURL: view.model.posterURL
                fraction: view.model.fraction
                isWatched: view.model.isWatched
                Accessible.ignored: true
            }

            Column {
                width: content.width - 120 - content.spacing
                spacing: 16

                Text {
                    objectName: "movieName"
                    width: parent.width
                    text: view.model.title
                    textFormat: Text.PlainText
                    font: Theme.display
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "factLine"
                    width: parent.width
                    visible: text.length > 0
                    text: view.model.factLine
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                }

                Row {
                    spacing: 16

                    SymbolPillButton {
                        objectName: "playButton"
                        focus: true
                        isProminent: true
                        symbol: "play.fill"
                        text: view.model.playTitle
                        onClicked: view.model.startPlay()
                    }

                    SymbolPillButton {
                        objectName: "watchedButton"
                        symbol: view.model.isWatched ? "eye.slash" : "checkmark.circle"
                        text: view.model.isWatched ? qsTr("Als nicht gesehen markieren") : qsTr("Als gesehen markieren")
                        onClicked: view.model.startToggleWatched()
                    }
                }

                Spinner {
                    objectName: "detailSpinner"
                    visible: view.model.phase === LoadPhase.Loading
                }

                Text {
                    objectName: "detailFailure"
                    width: parent.width
                    visible: view.model.phase === LoadPhase.Failed
                    text: qsTr("Details nicht verfügbar: ") + view.model.phaseMessage
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "plot"
                    width: parent.width
                    visible: view.model.phase === LoadPhase.Ready && view.model.plot !== undefined
                    text: view.model.plot ?? ""
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }

                LabelledFact {
                    objectName: "cast"
                    width: parent.width
                    visible: view.model.phase === LoadPhase.Ready && view.model.cast !== undefined
                    label: qsTr("Besetzung")
                    value: view.model.cast ?? ""
                }

                LabelledFact {
                    objectName: "director"
                    width: parent.width
                    visible: view.model.phase === LoadPhase.Ready && view.model.director !== undefined
                    label: qsTr("Regie")
                    value: view.model.director ?? ""
                }
            }
        }
    }
}
