pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Player
import Ondivo.Live
import Ondivo.Library
import Ondivo.Search
import Ondivo.Settings

// The search tab: one field over the profile's channels, movies, series and programmes, with the
// scope chooser. The search runs 0.3 s after the query stops changing, when the page is shown
// again, and when the PIN's unlock window begins or ends. While the query is too short the page
// shows the recent queries (or how to search); else the results in sections, from which a channel
// plays, a category opens, a movie or series page opens, or a programme's channel tunes in.
FocusScope {
    id: page

    required property SearchModel model
    required property LiveTVViewModel live
    required property VODCatalogModel movies
    required property VODCatalogModel series
    required property VODPlayerModel player
    required property ParentalControl parental
    required property OrganizationModel organization
    required property ViewClock now
    // The display time zone of the settings (a QTimeZone).
    property var zone
    property BackdropState backdrop: null
    // The channel tiles' size and names; the regular tile with names without settings.
    property SettingsModel settings: null
    // The multiview model for the channel menus, or null. Typed loosely like the menu's.
    property var multiview: null
    // A locked group chosen: opened once the PIN has opened it.
    property string groupAwaitingPIN: ""
    property var groupAwaitingCount: 0
    // The page shown over the results (a movie, series or category page); null while none is.
    property Item detail: null

    // The unlock state is part of the search's key: results of groups that the PIN opens appear,
    // or vanish, with a search of their own.
    readonly property bool isUnlocked: page.parental.lockedGroups.length >= 0
        && !isNaN(page.parental.unlockedUntil.getTime()) && page.parental.isUnlocked()
    readonly property string searchKey: page.model.query + "\u0000" + (page.isUnlocked ? "1" : "0")
    readonly property bool showsChannels: page.model.showsLive
    readonly property bool showsMovies: page.model.showsMovies
    readonly property bool showsSeries: page.model.showsSeries
    readonly property bool showsProgrammes: page.model.showsProgrammes
    readonly property bool hasShown: page.model.channels.count + page.model.movies.count + page.model.series.count
        + page.model.programmes.count + categoryMatches.groups.count > 0

    objectName: "searchView"

    onSearchKeyChanged: page.model.scheduleSearch()
    onVisibleChanged: {
        if (page.visible)
            page.model.scheduleSearch();
        else
            page.model.cancelSearch();
    }
    Component.onCompleted: page.model.scheduleSearch()
    Component.onDestruction: page.model.cancelSearch()

    function submitQuery() {
        page.model.rememberQuery();
    }

    function openItem(itemID: string, isSeries: bool) {
        page.submitQuery();
        if (page.detail)
            return;
        page.detail = (isSeries ? seriesDestination : movieDestination).createObject(detailHost, { itemID: itemID });
        if (page.detail)
            page.detail.forceActiveFocus(Qt.TabFocusReason);
    }

    function openCategory(groupName: string, channelCount: var) {
        page.submitQuery();
        if (page.parental.isLocked(GroupArea.Live, groupName)) {
            page.groupAwaitingPIN = groupName;
            page.groupAwaitingCount = channelCount;
            if (!page.parental.isPromptingPIN)
                page.parental.isPromptingPIN = true;
            return;
        }
        if (page.detail)
            return;
        page.detail = categoryDestination.createObject(detailHost, { groupName: groupName, channelCount: channelCount });
        if (page.detail)
            page.detail.forceActiveFocus(Qt.TabFocusReason);
    }

    function goBack() {
        if (!page.detail)
            return;
        page.detail.destroy();
        page.detail = null;
        searchContent.forceActiveFocus(Qt.TabFocusReason);
    }

    Connections {
        target: page.parental

        // The prompt ends after a right PIN with the group open, or by cancelling with it closed.
        function onIsPromptingPINChanged() {
            if (page.parental.isPromptingPIN || page.groupAwaitingPIN.length === 0)
                return;
            const groupName = page.groupAwaitingPIN;
            page.groupAwaitingPIN = "";
            if (!page.parental.isLocked(GroupArea.Live, groupName))
                page.openCategory(groupName, page.groupAwaitingCount);
        }
    }

    Keys.onEscapePressed: event => {
        event.accepted = page.detail !== null;
        page.goBack();
    }

    ThemeBackground {}

    // The live rows fetch their programmes for themselves, so the channels found here ask for
    // theirs: otherwise a cell would show one only for a channel some other screen loaded.
    Connections {
        target: page.model

        function onShownChanged() {
            if (page.model.shownChannelIDs.length > 0)
                page.live.epg.loadNowNextFor(page.model.shownChannelIDs);
        }
    }

    SearchCategoryMatches {
        id: categoryMatches

        search: page.model
        live: page.live
        organization: page.organization
    }

    FocusScope {
        id: searchContent

        anchors.fill: parent
        visible: page.detail === null
        focus: true

        // A tap anywhere records the query, as choosing a result does.
        TapHandler {
            gesturePolicy: TapHandler.DragThreshold
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onTapped: page.submitQuery()
        }

        Text {
            objectName: "pageTitle"
            x: 48
            y: 18
            text: qsTr("Suche")
            font: Theme.title1
            color: Theme.ink
        }

        BrandFieldStyle {
            id: field

            objectName: "searchField"
            x: 48
            y: 72
            width: Math.min(parent.width - 96, 720)
            focus: true
            leftPadding: 44
            placeholderText: qsTr("Sender, Filme, Serien, Sendungen")
            text: page.model.query
            onTextEdited: page.model.query = field.text
            onAccepted: page.submitQuery()
            Accessible.name: qsTr("Suche")

            Icon {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                symbol: "magnifyingglass"
                color: Theme.inkSecondary
            }
        }

        SegmentedControl {
            id: scopes

            objectName: "scopes"
            x: 48
            y: field.y + field.height + 12
            model: [Titles.searchScope(SearchScope.All), Titles.searchScope(SearchScope.Live),
                Titles.searchScope(SearchScope.Movies), Titles.searchScope(SearchScope.Series),
                Titles.searchScope(SearchScope.Programmes)]
            currentIndex: page.model.scopeIndex
            onActivated: index => page.model.scopeIndex = index
        }

        Item {
            id: body

            anchors.fill: parent
            anchors.topMargin: scopes.y + scopes.height + 8

            // Too short a query: the recent queries, or how to search.
            Text {
                objectName: "introText"
                visible: page.model.isQueryTooShort && page.model.recentQueries.length === 0
                anchors.fill: parent
                anchors.margins: 48
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: qsTr("Suche nach Sendern, Filmen, Serien und Sendungen. Gib den Suchbegriff über die Tastatur ein.")
                font: Theme.body
                color: Theme.inkSecondary
            }

            Flickable {
                id: recent

                objectName: "recentQueries"
                visible: page.model.isQueryTooShort && page.model.recentQueries.length > 0
                anchors.fill: parent
                clip: true
                contentHeight: recentColumn.height + 96
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: recentColumn

                    x: 48
                    y: 24
                    width: recent.width - 96
                    spacing: 12

                    Item {
                        width: parent.width
                        height: clearButton.height

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Zuletzt gesucht")
                            font: Theme.headline
                            color: Theme.ink
                        }

                        PillButtonStyle {
                            id: clearButton

                            objectName: "clearRecent"
                            anchors.right: parent.right
                            text: qsTr("Löschen")
                            onClicked: page.model.clearRecentQueries()
                        }
                    }

                    Repeater {
                        model: page.model.recentQueries

                        T.AbstractButton {
                            id: recentEntry

                            required property string modelData

                            objectName: "recent-" + modelData
                            width: recentColumn.width
                            implicitHeight: recentRow.implicitHeight + 24
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            onClicked: page.model.query = recentEntry.modelData
                            Keys.onReturnPressed: page.model.query = recentEntry.modelData
                            Keys.onEnterPressed: page.model.query = recentEntry.modelData
                            Accessible.name: recentEntry.modelData

                            background: Rectangle {
                                radius: 8
                                color: recentEntry.hovered || recentEntry.activeFocus ? Qt.darker(Theme.surface, Theme.dark ? 0.85 : 1.04) : Theme.surface

                                FocusLift {
                                    anchors.fill: parent
                                    radius: 8
                                    isActive: recentEntry.activeFocus
                                }
                            }

                            Row {
                                id: recentRow

                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 20
                                    height: 20
                                    symbol: "clock.arrow.circlepath"
                                    color: Theme.ink
                                }

                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: recentEntry.modelData
                                    textFormat: Text.PlainText
                                    font: Theme.body
                                    color: Theme.ink
                                }
                            }
                        }
                    }
                }
            }

            Spinner {
                objectName: "searchSpinner"
                visible: !page.model.isQueryTooShort && page.model.isSearching && !page.hasShown
                anchors.centerIn: parent
            }

            Text {
                objectName: "nothingFound"
                visible: !page.model.isQueryTooShort && page.model.isNothingFound && categoryMatches.groups.count === 0
                anchors.centerIn: parent
                text: qsTr("Nichts gefunden. Versuch ein anderes Wort.")
                font: Theme.body
                color: Theme.inkSecondary
            }

            Flickable {
                id: results

                objectName: "results"
                visible: !page.model.isQueryTooShort && !(page.model.isSearching && !page.hasShown)
                    && !(page.model.isNothingFound && categoryMatches.groups.count === 0)
                anchors.fill: parent
                clip: true
                contentHeight: resultColumn.height + 48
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

                Column {
                    id: resultColumn

                    y: 24
                    width: results.width
                    spacing: 32

                    Text {
                        objectName: "warning"
                        x: 48
                        width: parent.width - 96
                        visible: page.model.errorMessage.length > 0
                        text: page.model.errorMessage
                        font: Theme.body
                        color: Theme.inkSecondary
                        wrapMode: Text.Wrap
                    }

                    SearchSection {
                        objectName: "categories"
                        width: parent.width
                        visible: categoryMatches.groups.count > 0
                        title: qsTr("Kategorien")
                        rowHeight: 100
                        model: categoryMatches.groups
                        delegate: FocusScope {
                            id: categoryCell

                            required property string rowID
                            required property string title
                            required property var channelCount

                            width: categoryLink.width
                            height: categoryLink.height
                            focus: ListView.isCurrentItem

                            CategoryLink {
                                id: categoryLink

                                focus: true
                                focusPolicy: Qt.ClickFocus
                                groupName: categoryCell.rowID
                                title: categoryCell.title
                                channelCount: categoryCell.channelCount
                                isLocked: page.parental.lockedGroups.length >= 0 && page.parental.isLocked(GroupArea.Live, categoryCell.rowID)
                                groupMenu: categoryGroupMenu
                                onOpened: page.openCategory(categoryCell.rowID, categoryCell.channelCount)
                                onUnlockRequested: page.openCategory(categoryCell.rowID, categoryCell.channelCount)
                            }
                        }
                    }

                    SearchSection {
                        objectName: "channels"
                        width: parent.width
                        visible: page.showsChannels && page.model.channels.count > 0
                        title: qsTr("Live TV")
                        rowHeight: tileHeight.implicitHeight
                        model: page.model.channels
                        delegate: FocusScope {
                            id: channelCell

                            required property string rowID
                            required property string title
                            required property string image

                            readonly property var nowNext: page.live.epg.nowNextRevision >= 0 ? page.live.epg.nowNextOf(channelCell.rowID) : ({})

                            width: tile.width
                            height: tile.height
                            focus: ListView.isCurrentItem

                            ChannelTile {
                                id: tile

                                objectName: "channel-" + channelCell.rowID
                                focus: true
                                focusPolicy: Qt.ClickFocus
                                style: channelStyle
                                channelID: channelCell.rowID
                                name: channelCell.title
                                logoURL: channelCell.image
                                hasProgramme: channelCell.nowNext.nowTitle !== undefined
                                programmeTitle: channelCell.nowNext.nowTitle ?? ""
                                programmeStart: channelCell.nowNext.nowStart ?? 0
                                programmeStop: channelCell.nowNext.nowStop ?? 0
                                now: page.now.now
                                menu: searchChannelMenu
                                onActivated: {
                                    page.submitQuery();
                                    page.live.playChannel(channelCell.rowID, page.model.shownChannelIDs, true);
                                }
                            }
                        }
                    }

                    SearchSection {
                        objectName: "movies"
                        width: parent.width
                        visible: page.showsMovies && page.model.movies.count > 0
                        title: qsTr("Filme")
                        rowHeight: posterHeight.height
                        model: page.model.movies
                        delegate: posterDelegate
                    }

                    SearchSection {
                        objectName: "series"
                        width: parent.width
                        visible: page.showsSeries && page.model.series.count > 0
                        title: qsTr("Serien")
                        rowHeight: posterHeight.height
                        model: page.model.series
                        delegate: seriesPosterDelegate
                    }

                    FocusScope {
                        objectName: "programmes"
                        width: parent.width
                        height: programmeColumn.height
                        visible: page.showsProgrammes && page.model.programmes.count > 0
                        activeFocusOnTab: true

                        Column {
                            id: programmeColumn

                            width: parent.width
                            spacing: 12

                            Text {
                                x: 48
                                text: qsTr("Sendungen")
                                font: Theme.headline
                                color: Theme.ink
                            }

                            ListView {
                                id: programmeList

                                x: 48
                                width: parent.width - 96
                                height: contentHeight
                                interactive: false
                                focus: true
                                keyNavigationEnabled: true
                                spacing: 10
                                model: page.model.programmes

                                delegate: FocusScope {
                                    id: programmeCell

                                    required property string title
                                    required property string subtitle
                                    required property real start
                                    required property real stop
                                    required property string channelID

                                    width: ListView.view.width
                                    height: programme.implicitHeight
                                    focus: ListView.isCurrentItem

                                    ProgrammeRow {
                                        id: programme

                                        objectName: "programme-" + programmeCell.channelID + "-" + programmeCell.start
                                        width: parent.width
                                        focus: true
                                        title: programmeCell.title
                                        line: page.model.programmeLine(programmeCell.subtitle, programmeCell.start, programmeCell.stop, page.zone)
                                        start: programmeCell.start
                                        stop: programmeCell.stop
                                        now: page.now.now
                                        onPlay: {
                                            page.submitQuery();
                                            page.live.playChannel(programmeCell.channelID, [programmeCell.channelID], true);
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ChannelTileStyle {
        id: channelStyle

        showsNames: page.settings ? page.settings.showsChannelNames : true
        size: page.settings ? page.settings.tileSize : TileSize.Regular
    }

    // One menu for every channel tile and one for every group found: they read the channel or
    // group of the item they were opened for.
    ChannelContextMenu {
        id: searchChannelMenu

        objectName: "channelMenu"
        organization: page.organization
        multiview: page.multiview
        channelID: (searchChannelMenu.opener as ChannelTile)?.channelID ?? ""
    }

    GroupContextMenu {
        id: categoryGroupMenu

        objectName: "groupMenu"
        organization: page.organization
        // Set by the tile that opens it.
        groupName: ""
        area: GroupArea.Live
        groupNames: categoryMatches.groupNames
    }

    // A tile with a name and a programme, for the height of the channel row.
    ChannelTile {
        id: tileHeight

        visible: false
        style: channelStyle
        name: "A"
        hasProgramme: true
        programmeTitle: "A"
    }

    // A poster card with two title lines and its subtitle, for the height of the poster rows.
    PosterCard {
        id: posterHeight

        visible: false
        title: "A\nB"
        subtitle: ""
    }

    Component {
        id: posterDelegate

        SearchPosterCell {
            isSeries: false
            backdrop: page.backdrop
            onChosen: itemID => page.openItem(itemID, false)
        }
    }

    Component {
        id: seriesPosterDelegate

        SearchPosterCell {
            isSeries: true
            backdrop: page.backdrop
            onChosen: itemID => page.openItem(itemID, true)
        }
    }

    FocusScope {
        id: detailHost

        objectName: "detailHost"
        anchors.fill: parent
        visible: page.detail !== null
    }

    // The channels of a chosen category, the page the live tab opens for a group.
    Component {
        id: categoryDestination

        CategoryDetailView {
            objectName: "categoryPage"
            anchors.fill: parent
            live: page.live
            organization: page.organization
            parental: page.parental
            tileStyle: channelStyle
            now: page.now.now
            channelMenu: categoryChannelMenu
            onBack: page.goBack()
        }
    }

    ChannelContextMenu {
        id: categoryChannelMenu

        objectName: "categoryChannelMenu"
        organization: page.organization
        channelID: (categoryChannelMenu.opener as ChannelTile)?.channelID ?? ""
        multiview: page.multiview
    }

    Component {
        id: movieDestination

        MovieDetailView {
            id: movieView

            required property string itemID

            anchors.fill: parent
            model: page.model.openItem(itemID, page.movies, page.series, page.player, movieView) as MovieDetailModel
            player: page.player
            backTitle: qsTr("Suche")
            onBack: page.goBack()
        }
    }

    Component {
        id: seriesDestination

        SeriesDetailView {
            id: seriesView

            required property string itemID

            anchors.fill: parent
            model: page.model.openItem(itemID, page.movies, page.series, page.player, seriesView) as SeriesDetailModel
            player: page.player
            backTitle: qsTr("Suche")
            onBack: page.goBack()
        }
    }
}
