import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Guide
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Settings
import Ondivo.Live

// Not bound: the category and guide layers are made by Loaders of this file, which Qt 6.4 refuses for a bound
// component; the lines of that component that read this file's ids carry a qmllint directive.

// The "Live" tab: the profile's channels in one of three modes chosen in the toolbar ("Sender",
// "Kategorien", "Programmführer"), around them the catalog's loading and failure states, the
// toolbar (list editor, multiview, the source's status, refresh, and a menu with the guide
// refresh and sign-out) and the alerts of failed refreshes. A category tile opens the group's
// page over the screen; Escape goes back. The categories are made when first shown, not with the
// tab; the guide's layer makes its grid ahead while the tab is idle. The modes stay made once
// shown, so their scroll positions and loaded rows survive a switch.
FocusScope {
    id: view

    enum Mode {
        Channels,
        Categories,
        Guide
    }

    required property LiveTVViewModel model
    required property ParentalControl parental
    required property OrganizationModel organization
    // The multiview model, or null where there is none. Typed loosely because the multiview area
    // sits above this one.
    property var multiview: null
    // The user's tile look; names shown at regular size without settings.
    property SettingsModel settings: null
    property ViewClock clock: null
    // The session's guide model, shown in the "Programmführer" mode.
    property GuideViewModel guide: null

    property int mode: LiveTVView.Channels
    // Set the first time the categories or a group's page are shown; they stay made from then on.
    property bool visitedCategories: false
    property bool visitedPage: false
    // The group whose page is open; empty while none is.
    property string openedGroup: ""
    property var openedGroupCount: 0

    readonly property var modeTitles: [qsTr("Sender"), qsTr("Kategorien"), qsTr("Programmführer")]
    readonly property EPGModel epg: view.model.epg
    readonly property bool isRefreshBusy: view.model.isRefreshing || view.epg.isUpdating
    readonly property real now: view.clock ? view.clock.now : 0
    readonly property LiveChannelRows channelRows: rows
    // Made when first needed.
    property AlertDialog refreshAlert: null
    property AlertDialog guideAlert: null
    property ConfirmationDialog signOutDialog: null

    // The list editor opens on this page ("categories" or "channels").
    signal listEditorRequested(string page)
    signal signOutRequested

    objectName: "liveTVView"

    onModeChanged: {
        if (view.mode === LiveTVView.Categories)
            view.visitedCategories = true;
    }
    onVisibleChanged: {
        if (view.visible) {
            view.model.loadCatalog();
            view.showStandingFailures();
        }
    }
    Component.onCompleted: {
        view.model.loadCatalog();
        view.showStandingFailures();
    }

    // The settings' size travels as a plain number: qmllint does not know its enumeration type.
    function tileSizeOf(settings: var): int {
        return settings ? settings.tileSize : TileSize.Regular;
    }

    function editorPage(): string {
        return view.mode === LiveTVView.Categories ? "categories" : "channels";
    }

    function openGroup(name: string, count: var) {
        view.openedGroupCount = count;
        view.openedGroup = name;
        view.visitedPage = true;
        (categoryPage.item as CategoryDetailView).focusFirst();
    }

    function closeGroup() {
        view.openedGroup = "";
        const grid = categories.item as CategoryGrid;
        if (grid)
            grid.focusFirst();
    }

    function confirmSignOut() {
        view.signOutDialog = view.openOnce(view.signOutDialog, signOutDialogMaker) as ConfirmationDialog;
    }

    // The automatic loads run before the tab is first made or while it is hidden: a failure they
    // left behind shows as soon as the tab does, not only when the next one arrives.
    function showStandingFailures() {
        if (view.model.errorMessage.length > 0)
            view.refreshAlert = view.openOnce(view.refreshAlert, refreshAlertMaker) as AlertDialog;
        if (view.epg.status === EPGModel.StatusCase.failed)
            view.guideAlert = view.openOnce(view.guideAlert, guideAlertMaker) as AlertDialog;
    }

    // Opens the dialog unless it is showing already, made from its component the first time.
    function openOnce(dialog: Sheet, maker: Component): Sheet {
        const shown = dialog ?? maker.createObject(view) as Sheet;
        if (shown && !shown.visible)
            shown.open();
        return shown;
    }

    ThemeBackground {}

    LiveChannelRows {
        id: rows

        live: view.model
        organization: view.organization
        parental: view.parental
    }

    ChannelTileStyle {
        id: tileStyle

        showsNames: view.settings ? view.settings.showsChannelNames : true
        size: view.tileSizeOf(view.settings)
    }

    // One menu each for every channel tile and every group of the screen: they read the channel
    // or group of the item they were opened for.
    ChannelContextMenu {
        id: channelMenu

        objectName: "channelMenu"
        organization: view.organization
        multiview: view.multiview
        channelID: (channelMenu.opener as ChannelTile)?.channelID ?? ""
    }

    GroupContextMenu {
        id: groupMenu

        objectName: "groupMenu"
        organization: view.organization
        // Set by the row or tile that opens it.
        groupName: ""
        area: GroupArea.Live
        groupNames: rows.groupNames
    }

    Item {
        id: root

        anchors.fill: parent
        visible: view.openedGroup.length === 0
        enabled: visible

        // The toolbar.
        Item {
            id: toolbar

            objectName: "toolbar"
            // Above the content, which the status dot's help reaches into.
            z: 1
            anchors.left: parent.left
            anchors.right: parent.right
            height: Theme.layout.minimumControlHeight + 2 * Theme.layout.spacingMedium

            Text {
                id: navigationTitle

                objectName: "navigationTitle"
                anchors.left: parent.left
                anchors.leftMargin: 48
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Live")
                textFormat: Text.PlainText
                font: Theme.title1
                color: Theme.ink
            }

            SegmentedControl {
                id: picker

                // Between the title and the buttons: centred where there is room, else moved
                // towards the title, never over either.
                readonly property real leftmost: navigationTitle.x + navigationTitle.width + 24
                readonly property real rightmost: actions.x - 24

                objectName: "modePicker"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(500, Math.max(implicitWidth, 420), rightmost - leftmost))
                x: Math.max(leftmost, Math.min((parent.width - width) / 2, rightmost - width))
                model: view.modeTitles
                currentIndex: view.mode
                Accessible.name: qsTr("Ansicht")
                onActivated: index => view.mode = index
            }

            Row {
                id: actions

                anchors.right: parent.right
                anchors.rightMargin: 40
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                LiveToolbarButton {
                    objectName: "listEditorButton"
                    symbol: "slider.horizontal.3"
                    accessibleName: qsTr("Listen bearbeiten")
                    onActivated: view.listEditorRequested(view.editorPage())
                }

                LiveToolbarButton {
                    objectName: "multiviewButton"
                    symbol: "rectangle.grid.2x2"
                    accessibleName: qsTr("Multiview")
                    onActivated: if (view.multiview) view.multiview.presentEmpty()
                }

                PlaylistStatusDot {
                    objectName: "statusDot"
                    health: view.model.health
                    message: view.model.healthMessage
                }

                LiveToolbarButton {
                    objectName: "refreshButton"
                    symbol: "arrow.clockwise"
                    accessibleName: qsTr("Playlist aktualisieren")
                    busy: view.isRefreshBusy
                    enabled: !view.isRefreshBusy
                    onActivated: view.model.refreshCatalogAndGuide()
                }

                LiveToolbarButton {
                    id: moreButton

                    objectName: "moreButton"
                    symbol: "ellipsis.circle"
                    accessibleName: qsTr("Mehr")
                    onActivated: moreMenu.openBelow(moreButton)
                    Keys.onMenuPressed: moreMenu.openBelow(moreButton)
                }
            }

            ContextMenu {
                id: moreMenu

                objectName: "moreMenu"
                entries: Component {
                    MenuEntries {
                        ContextMenuItem {
                            objectName: "guideRefreshItem"
                            text: qsTr("Programmführer aktualisieren")
                            enabled: !view.epg.isUpdating // qmllint disable unqualified
                            onTriggered: view.epg.refreshGuide() // qmllint disable unqualified
                        }

                        ContextMenuItem {
                            objectName: "signOutItem"
                            text: qsTr("Abmelden")
                            destructive: true
                            onTriggered: view.confirmSignOut() // qmllint disable unqualified
                        }
                    }
                }
            }
        }

        // The phase views.
        Item {
            id: content

            anchors.top: toolbar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            // Rows scrolled up end at the toolbar rather than pass under its title.
            clip: true

            Column {
                objectName: "loadingView"
                visible: view.model.phase === LoadPhase.Loading
                anchors.centerIn: parent
                spacing: 20

                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    color: Theme.inkSecondary
                }

                Text {
                    text: qsTr("Senderliste wird geladen …")
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.inkSecondary
                }
            }

            Column {
                objectName: "failedView"
                visible: view.model.phase === LoadPhase.Failed
                anchors.centerIn: parent
                width: Math.min(560, parent.width - 80)
                spacing: 24

                Text {
                    objectName: "failureMessage"
                    width: parent.width
                    text: view.model.phaseMessage
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }

                PillButtonStyle {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Erneut versuchen")
                    onClicked: view.model.loadCatalog()
                }
            }

            // The modes, stacked; only the current one shows and takes input. A scope of its
            // own, so that switching modes leaves the keyboard focus where it is.
            FocusScope {
                id: layers

                objectName: "modeLayers"
                anchors.fill: parent
                visible: view.model.phase === LoadPhase.Ready

                LiveChannelList {
                    id: channels

                    objectName: "channelsLayer"
                    anchors.fill: parent
                    rows: rows
                    live: view.model
                    organization: view.organization
                    parental: view.parental
                    tileStyle: tileStyle
                    now: view.now
                    channelMenu: channelMenu
                    groupMenu: groupMenu
                    focus: view.mode === LiveTVView.Channels
                    opacity: view.mode === LiveTVView.Channels ? 1 : 0
                    visible: opacity > 0
                    enabled: view.mode === LiveTVView.Channels
                    Accessible.ignored: !enabled

                    Behavior on opacity {
                        NumberAnimation {
                            duration: Theme.reduceMotion ? 0 : 250
                            easing.type: Easing.OutCubic
                        }
                    }
                }

                Loader {
                    id: categories

                    // The grid's own properties hide this file's "view" and "groupMenu": it
                    // reaches them through the loader.
                    readonly property GroupContextMenu menu: groupMenu

                    function openGroup(name: string, count: var) {
                        view.openGroup(name, count);
                    }

                    function requestUnlock() {
                        view.parental.requestUnlock();
                    }

                    objectName: "categoriesLayer"
                    anchors.fill: parent
                    active: view.visitedCategories || view.mode === LiveTVView.Categories
                    focus: view.mode === LiveTVView.Categories
                    opacity: view.mode === LiveTVView.Categories ? 1 : 0
                    visible: opacity > 0
                    enabled: view.mode === LiveTVView.Categories
                    Accessible.ignored: !enabled
                    sourceComponent: Component {
                        CategoryGrid {
                            focus: true
                            groups: rows.categories // qmllint disable unqualified
                            groupMenu: categories.menu // qmllint disable unqualified
                            onGroupOpened: (groupName, channelCount) => categories.openGroup(groupName, channelCount) // qmllint disable unqualified
                            onUnlockRequested: categories.requestUnlock() // qmllint disable unqualified
                        }
                    }

                    Behavior on opacity {
                        NumberAnimation {
                            duration: Theme.reduceMotion ? 0 : 250
                            easing.type: Easing.OutCubic
                        }
                    }
                }

                Loader {
                    id: guide

                    objectName: "guideLayer"
                    anchors.fill: parent
                    focus: view.mode === LiveTVView.Guide
                    // Hidden, the layer may ask to be drawn for a frame, too faint to see and
                    // without a fade: it readies its grid for the first switch.
                    opacity: view.mode === LiveTVView.Guide ? 1 : (guide.item as LiveGuideLayer)?.hiddenOpacity ?? 0
                    visible: opacity > 0
                    enabled: view.mode === LiveTVView.Guide
                    Accessible.ignored: !enabled
                    sourceComponent: Component {
                        LiveGuideLayer {
                            live: view.model // qmllint disable unqualified
                            channelRows: rows // qmllint disable unqualified
                            shown: view.mode === LiveTVView.Guide // qmllint disable unqualified
                            guide: view.guide // qmllint disable unqualified
                            organization: view.organization // qmllint disable unqualified
                            parental: view.parental // qmllint disable unqualified
                            clock: view.clock // qmllint disable unqualified
                        }
                    }

                    Behavior on opacity {
                        enabled: !((guide.item as LiveGuideLayer)?.drawsAhead ?? false)

                        NumberAnimation {
                            duration: Theme.reduceMotion ? 0 : 250
                            easing.type: Easing.OutCubic
                        }
                    }
                }
            }
        }
    }

    // Made when a group is first opened.
    Loader {
        id: categoryPage

        // The page's own properties hide this file's "tileStyle" and "channelMenu": it reaches
        // them through the loader.
        readonly property ChannelTileStyle style: tileStyle
        readonly property ChannelContextMenu menu: channelMenu

        anchors.fill: parent
        active: view.visitedPage || view.openedGroup.length > 0
        visible: view.openedGroup.length > 0
        enabled: visible
        focus: visible
        sourceComponent: Component {
            CategoryDetailView {
                objectName: "categoryPage"
                focus: true
                live: view.model // qmllint disable unqualified
                organization: view.organization // qmllint disable unqualified
                parental: view.parental // qmllint disable unqualified
                groupName: view.openedGroup // qmllint disable unqualified
                channelCount: view.openedGroupCount // qmllint disable unqualified
                tileStyle: categoryPage.style // qmllint disable unqualified
                now: view.now // qmllint disable unqualified
                channelMenu: categoryPage.menu // qmllint disable unqualified
                onBack: view.closeGroup() // qmllint disable unqualified
            }
        }
    }

    // The alerts and the sign-out question are made when first needed, not with the tab.
    Component {
        id: refreshAlertMaker

        AlertDialog {
            objectName: "refreshAlert"
            title: qsTr("Aktualisieren fehlgeschlagen")
            message: view.model.errorMessage // qmllint disable unqualified
            confirmText: qsTr("OK")
            onClosed: view.model.clearError() // qmllint disable unqualified
        }
    }

    Component {
        id: guideAlertMaker

        AlertDialog {
            objectName: "guideAlert"
            title: qsTr("Programmführer nicht verfügbar")
            message: view.epg.status === EPGModel.StatusCase.failed ? view.epg.errorMessage : "" // qmllint disable unqualified
            confirmText: qsTr("OK")
            // Clearing the guide's error returns its status to idle.
            onClosed: view.epg.clearError() // qmllint disable unqualified
        }
    }

    Component {
        id: signOutDialogMaker

        ConfirmationDialog {
            objectName: "signOutDialog"
            title: qsTr("Abmelden?")
            message: qsTr("Die Quelle, ihre Zugangsdaten und ihre Listen werden von diesem Gerät entfernt.")
            actions: [{
                    "text": qsTr("Abmelden"),
                    "destructive": true
                }]
            onChosen: view.signOutRequested() // qmllint disable unqualified
        }
    }

    Connections {
        target: view.model

        function onErrorMessageChanged() {
            if (view.model.errorMessage.length > 0)
                view.refreshAlert = view.openOnce(view.refreshAlert, refreshAlertMaker) as AlertDialog;
        }
    }

    Connections {
        target: view.epg

        function onStatusChanged() {
            if (view.epg.status === EPGModel.StatusCase.failed)
                view.guideAlert = view.openOnce(view.guideAlert, guideAlertMaker) as AlertDialog;
        }
    }
}
