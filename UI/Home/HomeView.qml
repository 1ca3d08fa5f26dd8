pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Home
import Ondivo.Library
import Ondivo.Live
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Player
import Ondivo.Settings

// The start page ("Jetzt") and, with isLibrary, the library page ("Mediathek"): the header or the
// hero, the empty state, one row per section in the user's order and the button to the list
// editor. What shows where is decided by the page model (HomePageModel); the page lays it out.
// Up and Down move between the rows, Left and Right within one.
FocusScope {
    id: page

    required property HomeModel home
    required property LiveTVViewModel live
    required property OrganizationModel organization
    required property ParentalControl parental
    required property VODPlayerModel vodPlayer
    // Without settings the start page shows all its sections, tiles in the regular size.
    property SettingsModel settings: null
    property ViewClock now: null
    // The multiview model for the channel menus, or null. Typed loosely like the menu's.
    property var multiview: null
    property BackdropState backdrop: null
    property bool isLibrary: false
    property real margin: 60
    // The catalogs that a newest movie's or series' page reads.
    property VODCatalogModel movies: null
    property VODCatalogModel series: null
    // The pages the rows open: a live group's page (made with groupName and channelCount), the
    // Live tab's own by default, and a movie's or series' page (made with itemID and kind,
    // VODKind.Movie or VODKind.Series), the library's own by default. Null opens nothing.
    property Component groupPage: liveGroupPage
    property Component itemPage: vodItemPage
    // A locked group chosen: opened once the PIN has opened it.
    property string groupAwaitingPIN: ""
    property int groupAwaitingCount: 0

    readonly property alias content: content
    readonly property alias channelStyle: tileStyle
    readonly property real nowSeconds: page.now ? page.now.now : 0

    // The edit button asks for the list editor on this page ("home" or "channels").
    signal editRequested(string editorPage)

    HomePageModel {
        id: content

        isLibrary: page.isLibrary
        home: page.home
        live: page.live
        organization: page.organization
        parental: page.parental
        vodPlayer: page.vodPlayer
        settings: page.settings
        clock: page.now
    }

    ChannelTileStyle {
        id: tileStyle

        showsNames: content.showsChannelNames
        size: content.tileSize
    }

    function openGroup(groupName: string, channelCount: int) {
        if (!page.groupPage)
            return;
        stack.push(page.groupPage, {
            "groupName": groupName,
            "channelCount": channelCount
        });
        stack.currentItem?.forceActiveFocus(Qt.TabFocusReason);
    }

    function openLockedGroup(groupName: string, channelCount: int) {
        page.groupAwaitingPIN = groupName;
        page.groupAwaitingCount = channelCount;
        page.parental.requestUnlock();
    }

    function openItem(itemID: string, kind: int) {
        if (!page.itemPage)
            return;
        stack.push(page.itemPage, {
            "itemID": itemID,
            "kind": kind
        });
        stack.currentItem?.forceActiveFocus(Qt.TabFocusReason);
    }

    function closePage() {
        if (stack.depth > 1)
            stack.pop();
        stack.currentItem?.forceActiveFocus(Qt.BacktabFocusReason);
    }

    Connections {
        target: page.parental

        // The prompt ends after a right PIN with the group open, or by cancelling with it closed.
        function onIsPromptingPINChanged() {
            if (page.parental.isPromptingPIN || page.groupAwaitingPIN.length === 0)
                return;
            const groupName = page.groupAwaitingPIN;
            page.groupAwaitingPIN = "";
            if (!content.isGroupLocked(groupName))
                page.openGroup(groupName, page.groupAwaitingCount);
        }
    }

    ChannelContextMenu {
        id: groupChannelMenu

        objectName: "categoryChannelMenu"
        organization: page.organization
        multiview: page.multiview
        channelID: (groupChannelMenu.opener as ChannelTile)?.channelID ?? ""
    }

    // The Live tab's page of a group.
    Component {
        id: liveGroupPage

        CategoryDetailView {
            objectName: "categoryPage"
            live: page.live
            organization: page.organization
            parental: page.parental
            // Through the page: the group page's own property of that name hides the id.
            tileStyle: page.channelStyle
            now: page.nowSeconds
            channelMenu: groupChannelMenu
            onBack: page.closePage()
        }
    }

    // The library's page of a movie or a series.
    Component {
        id: vodItemPage

        FocusScope {
            id: itemHost

            required property string itemID
            required property int kind

            objectName: "itemPage"

            Component.onCompleted: {
                const made = (itemHost.kind === VODKind.Series ? seriesPage : moviePage).createObject(itemHost, {
                    "itemID": itemHost.itemID
                }) as Item;
                made?.forceActiveFocus(Qt.TabFocusReason);
            }
        }
    }

    Component {
        id: moviePage

        MovieDetailView {
            id: movieView

            required property string itemID

            anchors.fill: parent
            focus: true
            model: content.openItem(itemID, page.movies, page.series, movieView) as MovieDetailModel
            player: page.vodPlayer
            backTitle: content.pageTitle
            onBack: page.closePage()
        }
    }

    Component {
        id: seriesPage

        SeriesDetailView {
            id: seriesView

            required property string itemID

            anchors.fill: parent
            focus: true
            model: content.openItem(itemID, page.movies, page.series, seriesView) as SeriesDetailModel
            player: page.vodPlayer
            backTitle: content.pageTitle
            onBack: page.closePage()
        }
    }

    // The row around an item: the child of the page's column that holds it. Left untyped: the
    // compiled form of this walk up the parents crashed in Qt 6.4.
    function rowOf(item) {
        let current = item;
        while (current && current.parent !== sections)
            current = current.parent;
        return current;
    }

    function focusableRows(): list<Item> {
        const rows = [];
        for (let i = 0; i < sections.children.length; ++i) {
            const child = sections.children[i];
            if (child.visible && child.objectName.startsWith("row:"))
                rows.push(child);
        }
        return rows;
    }

    function moveRow(step: int): bool {
        const rows = page.focusableRows();
        let index = -1;
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].activeFocus)
                index = i;
        }
        const target = index + step;
        if (index < 0 || target < 0 || target >= rows.length)
            return false;
        rows[target].forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        return true;
    }

    // Scrolls the page so that the row holding the focus shows whole, as far as it fits.
    function reveal(item) {
        const row = item ? page.rowOf(item) : null;
        if (!row)
            return;
        const top = row.y;
        const bottom = row.y + row.height;
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 24);
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height),
                Math.min(top - 24, bottom - flick.height + 24));
    }

    readonly property Item focusedItem: page.Window.activeFocusItem
    onFocusedItemChanged: page.reveal(page.focusedItem)

    Keys.onEscapePressed: event => {
        if (stack.depth > 1)
            stack.pop();
        else
            event.accepted = false;
    }

    component SectionRow: FocusScope {
        id: sectionRow

        property string title: ""
        property real margin: 60
        default property alias rowItems: holder.data

        implicitHeight: heading.height + 8 + holder.childrenRect.height

        Text {
            id: heading

            x: sectionRow.margin
            width: sectionRow.width - 2 * sectionRow.margin
            text: sectionRow.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            elide: Text.ElideRight
        }

        Item {
            id: holder

            y: heading.height + 8
            width: sectionRow.width
            height: childrenRect.height
        }
    }

    component HorizontalRow: ListView {
        id: horizontalRow

        property real margin: 60
        property real itemHeight: 0

        width: horizontalRow.parent ? horizontalRow.parent.width : 0
        height: horizontalRow.itemHeight + 32
        orientation: ListView.Horizontal
        spacing: 24
        leftMargin: horizontalRow.margin
        rightMargin: horizontalRow.margin
        topMargin: 16
        bottomMargin: 16
        clip: false
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 600
        highlightMoveDuration: Theme.motion.duration(Theme.motion.standard)

        // Over the row's own frame, not its moving content.
        RowWheel {
            parent: horizontalRow
            anchors.fill: parent
            z: 1
            view: horizontalRow
        }
    }

    StackView {
        id: stack

        anchors.fill: parent
        focus: true
        initialItem: root
    }

    FocusScope {
        id: root

        objectName: "homeRoot"
        focus: true

        ThemeBackground {}

        Flickable {
            id: flick

            anchors.fill: parent
            contentWidth: width
            contentHeight: sections.height
            boundsBehavior: Flickable.StopAtBounds
            focus: true
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            Behavior on contentY {
                enabled: !Theme.reduceMotion && !flick.moving
                NumberAnimation {
                    duration: Theme.motion.duration(Theme.motion.standard)
                    easing.type: Easing.OutCubic
                }
            }

            Column {
                id: sections

                width: flick.width
                spacing: 48
                bottomPadding: 48
                focus: true

                Keys.onUpPressed: event => {
                    event.accepted = page.moveRow(-1);
                }
                Keys.onDownPressed: event => {
                    event.accepted = page.moveRow(1);
                }

                Column {
                    objectName: "header"
                    visible: content.showsHeader
                    x: page.margin
                    width: parent.width - 2 * page.margin
                    topPadding: 24
                    spacing: 8

                    Eyebrow {
                        text: "Ondivo+"
                    }

                    BrandTitle {
                        objectName: "headerTitle"
                        width: parent.width
                        style: Theme.display
                        text: content.headerTitle
                    }
                }

                Column {
                    objectName: "emptyState"
                    visible: content.isEmpty
                    x: page.margin
                    width: parent.width - 2 * page.margin
                    topPadding: content.showsHeader ? 0 : 24
                    spacing: 8

                    Text {
                        visible: content.emptyTitle.length > 0
                        width: parent.width
                        text: content.emptyTitle
                        font: Theme.title2
                        color: Theme.ink
                        wrapMode: Text.WordWrap
                    }

                    Text {
                        objectName: "emptyMessage"
                        width: parent.width
                        text: content.emptyMessage
                        font: Theme.body
                        color: Theme.inkSecondary
                        wrapMode: Text.WordWrap
                    }
                }

                Repeater {
                    model: content.rows
                    delegate: DelegateChooser {
                        role: "section"

                        DelegateChoice {
                            roleValue: "hero"

                            HeroCarousel {
                                required property string rowID

                                objectName: "row:" + rowID
                                width: sections.width
                                height: 420
                                model: content
                                margin: page.margin
                                backdrop: page.backdrop
                            }
                        }

                        DelegateChoice {
                            roleValue: "continueWatching"

                            SectionRow {
                                required property string rowID
                                required title

                                objectName: "row:" + rowID
                                width: sections.width
                                margin: page.margin

                                HorizontalRow {
                                    margin: page.margin
                                    itemHeight: 180
                                    model: content.resumable
                                    delegate: ArtworkButtonStyle {
                                        id: card

                                        required property string rowID
                                        required property string title
                                        required property string subtitle
                                        required property string image
                                        required property real fraction

                                        objectName: "card:" + rowID
                                        focusPolicy: Qt.TabFocus
                                        Accessible.name: title
                                        onClicked: content.playTitle(rowID)

                                        Keys.onMenuPressed: cardMenu.openBelow(card)
                                        Keys.onPressed: event => {
                                            if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                                                cardMenu.openBelow(card);
                                                event.accepted = true;
                                            }
                                        }

                                        TapHandler {
                                            acceptedButtons: Qt.RightButton
                                            onTapped: eventPoint => cardMenu.openAt(card, eventPoint.position.x,
                                                eventPoint.position.y)
                                        }

                                        ContextMenu {
                                            id: cardMenu

                                            ContextMenuItem {
                                                objectName: "markWatched"
                                                text: "Als gesehen markieren"
                                                symbol: "checkmark"
                                                onTriggered: content.markWatched(card.rowID)
                                            }
                                        }

                                        WideCard {
                                            imageURL: card.image
                                            title: card.title
                                            subtitle: card.subtitle
                                            fraction: card.fraction
                                            isFocused: card.activeFocus
                                            backdrop: page.backdrop
                                        }
                                    }
                                }
                            }
                        }

                        DelegateChoice {
                            roleValue: "onAir"

                            FocusScope {
                                id: onAirRow

                                required property string rowID
                                required property string title

                                objectName: "row:" + rowID
                                x: page.margin
                                width: sections.width - 2 * page.margin
                                height: onAirColumn.height

                                Column {
                                    id: onAirColumn

                                    width: parent.width
                                    spacing: 12

                                    Text {
                                        text: onAirRow.title
                                        font: Theme.headline
                                        color: Theme.ink
                                    }

                                    Column {
                                        width: parent.width
                                        spacing: 10

                                        Repeater {
                                            id: nowRows

                                            model: content.onAir
                                            delegate: NowRow {
                                                id: nowRow

                                                required property int index
                                                required property string rowID
                                                required property string title
                                                required property string image
                                                required hasProgramme
                                                required programmeTitle
                                                required programmeStart
                                                required programmeStop
                                                required hasNext
                                                required nextTitle
                                                required nextTime

                                                objectName: "now:" + rowID
                                                width: parent.width
                                                focus: index === 0
                                                channelID: rowID
                                                name: title
                                                logoURL: image
                                                now: page.nowSeconds
                                                backdrop: page.backdrop
                                                menu: ChannelContextMenu {
                                                    organization: page.organization
                                                    multiview: page.multiview
                                                    channelID: nowRow.rowID
                                                }
                                                onClicked: content.playChannel(rowID, "onAir")

                                                Keys.onUpPressed: event => {
                                                    const previous = nowRows.itemAt(index - 1);
                                                    if (previous)
                                                        previous.forceActiveFocus(Qt.BacktabFocusReason);
                                                    else
                                                        event.accepted = page.moveRow(-1);
                                                }
                                                Keys.onDownPressed: event => {
                                                    const following = nowRows.itemAt(index + 1);
                                                    if (following)
                                                        following.forceActiveFocus(Qt.TabFocusReason);
                                                    else
                                                        event.accepted = page.moveRow(1);
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        DelegateChoice {
                            roleValue: "lastChannel"

                            SectionRow {
                                required property string rowID
                                required title

                                objectName: "row:" + rowID
                                width: sections.width
                                margin: page.margin

                                HorizontalRow {
                                    margin: page.margin
                                    itemHeight: tileStyle.artworkHeight + (tileStyle.showsNames ? 60 : 0)
                                    model: content.lastChannel
                                    delegate: HomeChannelTile {
                                        style: tileStyle
                                        now: page.nowSeconds
                                        organization: page.organization
                                        multiview: page.multiview
                                        backdrop: page.backdrop
                                        onActivated: content.resumeLastChannel()
                                    }
                                }
                            }
                        }

                        DelegateChoice {
                            roleValue: "favorites"

                            SectionRow {
                                required property string rowID
                                required title

                                objectName: "row:" + rowID
                                width: sections.width
                                margin: page.margin

                                DragReorder {
                                    id: favoriteOrder

                                    ids: content.favorites.ids
                                }

                                HorizontalRow {
                                    margin: page.margin
                                    itemHeight: tileStyle.artworkHeight + (tileStyle.showsNames ? 60 : 0)
                                    model: content.favorites
                                    delegate: HomeChannelTile {
                                        style: tileStyle
                                        now: page.nowSeconds
                                        organization: page.organization
                                        multiview: page.multiview
                                        backdrop: page.backdrop
                                        reorder: favoriteOrder
                                        onActivated: content.playChannel(channelID, "favorites")
                                        onChannelDropped: draggedID => content.dropFavorite(draggedID, channelID)
                                    }
                                }
                            }
                        }

                        DelegateChoice {
                            roleValue: "folders"

                            SectionRow {
                                id: folderRow

                                required property string rowID
                                required title
                                required property string folderID
                                readonly property HomeChannelList channels: content.folderChannels(folderID)

                                objectName: "row:" + rowID
                                width: sections.width
                                margin: page.margin

                                DragReorder {
                                    id: folderOrder

                                    ids: folderRow.channels ? folderRow.channels.ids : []
                                }

                                HorizontalRow {
                                    margin: page.margin
                                    itemHeight: tileStyle.artworkHeight + (tileStyle.showsNames ? 60 : 0)
                                    model: folderRow.channels
                                    delegate: HomeChannelTile {
                                        style: tileStyle
                                        now: page.nowSeconds
                                        organization: page.organization
                                        multiview: page.multiview
                                        backdrop: page.backdrop
                                        reorder: folderOrder
                                        onActivated: content.playChannel(channelID, folderRow.rowID)
                                        onChannelDropped: draggedID => content.dropFolderChannel(draggedID, channelID,
                                            folderRow.folderID)
                                    }
                                }
                            }
                        }

                        DelegateChoice {
                            roleValue: "categories"

                            SectionRow {
                                required property string rowID
                                required title

                                objectName: "row:" + rowID
                                width: sections.width
                                margin: page.margin

                                HorizontalRow {
                                    margin: page.margin
                                    itemHeight: 100
                                    model: content.categories
                                    delegate: HomeCategoryTile {
                                        id: categoryTile

                                        required property string rowID
                                        required property string title
                                        required channelCount
                                        required isLocked

                                        objectName: "category:" + rowID
                                        groupName: rowID
                                        name: title
                                        menu: GroupContextMenu {
                                            organization: page.organization
                                            groupName: categoryTile.rowID
                                            area: GroupArea.Live
                                            groupNames: content.categoryNames
                                        }
                                        onClicked: {
                                            if (isLocked)
                                                page.openLockedGroup(rowID, channelCount);
                                            else
                                                page.openGroup(rowID, channelCount);
                                        }
                                    }
                                }
                            }
                        }

                        DelegateChoice {
                            roleValue: "movies"

                            SectionRow {
                                required property string rowID
                                required title

                                objectName: "row:" + rowID
                                width: sections.width
                                margin: page.margin

                                HorizontalRow {
                                    margin: page.margin
                                    itemHeight: 230
                                    model: content.movies
                                    delegate: HomePosterLink {
                                        required property string rowID
                                        required title
                                        required property string image

                                        objectName: "poster:" + rowID
                                        posterURL: image
                                        backdrop: page.backdrop
                                        onClicked: page.openItem(rowID, VODKind.Movie)
                                    }
                                }
                            }
                        }

                        DelegateChoice {
                            roleValue: "series"

                            SectionRow {
                                required property string rowID
                                required title

                                objectName: "row:" + rowID
                                width: sections.width
                                margin: page.margin

                                HorizontalRow {
                                    margin: page.margin
                                    itemHeight: 230
                                    model: content.series
                                    delegate: HomePosterLink {
                                        required property string rowID
                                        required title
                                        required property string image

                                        objectName: "poster:" + rowID
                                        posterURL: image
                                        backdrop: page.backdrop
                                        onClicked: page.openItem(rowID, VODKind.Series)
                                    }
                                }
                            }
                        }
                    }
                }

                FocusScope {
                    objectName: "row:edit"
                    x: page.margin
                    width: editButton.width
                    height: editButton.height

                    SymbolPillButton {
                        id: editButton

                        objectName: "editButton"
                        focus: true
                        text: content.editTitle
                        symbol: "slider.horizontal.3"
                        onClicked: page.editRequested(content.editPage)
                    }
                }
            }
        }
    }
}
