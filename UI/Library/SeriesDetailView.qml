import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Player
import Ondivo.Library

// The page of one series: its poster, name, facts (year, rating, genre), plot and cast, then the
// season picker and the episodes of the chosen season. The page is one list whose header is the
// series part, so that a season of hundreds of episodes makes rows only as they come into view.
// An episode plays on activation; its menu marks it watched. The progress is read again whenever
// the player reports a change of watch state.
//
// Not bound: the list makes its header outside this file's context, which Qt 6.4 refuses for a
// bound component, so the header's and rows' reads of `view` carry a qmllint directive.
FocusScope {
    id: view

    required property SeriesDetailModel model
    required property VODPlayerModel player
    property string backTitle: ""

    signal back

    objectName: "seriesDetail"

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

    ListView {
        id: episodes

        objectName: "episodeList"
        anchors.fill: parent
        anchors.topMargin: bar.height
        clip: true
        focus: true
        keyNavigationEnabled: true
        spacing: 12
        bottomMargin: 48
        boundsBehavior: Flickable.StopAtBounds
        model: view.model.episodeList

        T.ScrollBar.vertical: T.ScrollBar {
            policy: T.ScrollBar.AsNeeded
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: Theme.inkSecondary
                opacity: 0.5
            }
        }

        header: SeriesDetailHeader {
            width: episodes.width // qmllint disable unqualified
            model: view.model // qmllint disable unqualified
            onLeaveDown: episodes.forceActiveFocus(Qt.TabFocusReason) // qmllint disable unqualified
        }

        delegate: FocusScope {
            id: slot

            required property string rowID
            required property string title
            required property int episodeNumber
            required property string plot
            required property string runningTime
            required property real fraction
            required property bool watched

            width: ListView.view.width
            height: episodeRow.height
            focus: ListView.isCurrentItem

            EpisodeRow {
                id: episodeRow

                objectName: "episode-" + slot.rowID
                x: 48
                width: parent.width - 96
                focus: true
                episodeID: slot.rowID
                episodeNumber: slot.episodeNumber
                episodeTitle: slot.title
                plot: slot.plot
                runningTime: slot.runningTime
                fraction: slot.fraction
                isWatched: slot.watched
                onPlay: id => view.model.startPlayEpisode(id) // qmllint disable unqualified
                onToggleWatched: id => view.model.startToggleWatched(id) // qmllint disable unqualified
            }
        }
    }
}
