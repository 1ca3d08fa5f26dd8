import QtQuick
import Ondivo.Shared
import Ondivo.Live
import Ondivo.Multiview
import Ondivo.Player
import Ondivo.Shell
import Ondivo.SignIn
import Ondivo.Parental
import Ondivo.ListEditor
import Ondivo.Home
import Ondivo.Library
import Ondivo.Search
import Ondivo.Settings
import Ondivo.Organization

// Not bound components: the Loaders of other files make these, which Qt 6.4 refuses for a bound
// component, so their reads of `screens` carry a qmllint directive.

// The slots that the feature screens fill. A slot left null shows the shell's own stand-in (a
// tab's title, a black player cover, a sheet with its title). A screen takes its slot with one
// line and reaches its models through `screens.shell` and `screens.tabs`, for example
//     readonly property Component live: Component { LiveTVView { model: screens.tabs.session.live } }
// (plus the import of its module). Tab slots are named by the tab identifiers of MainTab.
QtObject {
    id: screens

    required property AppShell shell
    // The live profile's tab model (session, backdrop, sheet openers); null outside a session.
    property MainTabModel tabs: null

    // The sign-in screen; it is shown with the sign-in model and reset each time it appears.
    readonly property Component signIn: Component {
        LoginView {
            model: screens.shell.loginModel // qmllint disable unqualified
            cancellable: screens.shell.signInCancellable // qmllint disable unqualified
            onCancelled: screens.shell.appModel.resumeActiveProfile() // qmllint disable unqualified
        }
    }

    // The tab pages.
    readonly property Component home: Component {
        HomeView {
            home: screens.tabs.session.home // qmllint disable unqualified
            live: screens.tabs.session.live // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            parental: screens.tabs.session.parental // qmllint disable unqualified
            vodPlayer: screens.tabs.session.vodPlayer // qmllint disable unqualified
            movies: screens.tabs.session.movies // qmllint disable unqualified
            series: screens.tabs.session.series // qmllint disable unqualified
            multiview: screens.tabs.session.multiview // qmllint disable unqualified
            settings: screens.shell.settings // qmllint disable unqualified
            now: screens.shell.now // qmllint disable unqualified
            backdrop: screens.tabs.backdrop // qmllint disable unqualified
            onEditRequested: editorPage => screens.tabs.openListEditor(editorPage) // qmllint disable unqualified
        }
    }
    readonly property Component live: Component {
        LiveTVView {
            model: screens.tabs.session.live // qmllint disable unqualified
            parental: screens.tabs.session.parental // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            multiview: screens.tabs.session.multiview // qmllint disable unqualified
            settings: screens.shell.settings // qmllint disable unqualified
            clock: screens.shell.now // qmllint disable unqualified
            guide: screens.tabs.session.guide // qmllint disable unqualified
            onListEditorRequested: page => screens.tabs.openListEditor(page) // qmllint disable unqualified
            onSignOutRequested: screens.tabs.signOut() // qmllint disable unqualified
        }
    }
    readonly property Component movies: Component {
        VODBrowseView {
            catalog: screens.tabs.session.movies // qmllint disable unqualified
            player: screens.tabs.session.vodPlayer // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            parental: screens.tabs.session.parental // qmllint disable unqualified
            backdrop: screens.tabs.backdrop // qmllint disable unqualified
        }
    }
    readonly property Component series: Component {
        VODBrowseView {
            catalog: screens.tabs.session.series // qmllint disable unqualified
            player: screens.tabs.session.vodPlayer // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            parental: screens.tabs.session.parental // qmllint disable unqualified
            backdrop: screens.tabs.backdrop // qmllint disable unqualified
        }
    }
    readonly property Component library: Component {
        HomeView {
            isLibrary: true
            home: screens.tabs.session.home // qmllint disable unqualified
            live: screens.tabs.session.live // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            parental: screens.tabs.session.parental // qmllint disable unqualified
            vodPlayer: screens.tabs.session.vodPlayer // qmllint disable unqualified
            movies: screens.tabs.session.movies // qmllint disable unqualified
            series: screens.tabs.session.series // qmllint disable unqualified
            multiview: screens.tabs.session.multiview // qmllint disable unqualified
            settings: screens.shell.settings // qmllint disable unqualified
            now: screens.shell.now // qmllint disable unqualified
            backdrop: screens.tabs.backdrop // qmllint disable unqualified
            onEditRequested: editorPage => screens.tabs.openListEditor(editorPage) // qmllint disable unqualified
        }
    }
    readonly property Component search: Component {
        SearchView {
            model: screens.tabs.session.search // qmllint disable unqualified
            live: screens.tabs.session.live // qmllint disable unqualified
            movies: screens.tabs.session.movies // qmllint disable unqualified
            series: screens.tabs.session.series // qmllint disable unqualified
            player: screens.tabs.session.vodPlayer // qmllint disable unqualified
            parental: screens.tabs.session.parental // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            now: screens.shell.now // qmllint disable unqualified
            zone: screens.shell.settings.displayTimeZone // qmllint disable unqualified
            settings: screens.shell.settings // qmllint disable unqualified
            multiview: screens.tabs.session.multiview // qmllint disable unqualified
            backdrop: screens.tabs.backdrop // qmllint disable unqualified
        }
    }

    // The players of the full-window cover.
    readonly property Component multiviewPlayer: Component {
        MultiviewScreen {
            model: screens.tabs.session.multiview // qmllint disable unqualified
            live: screens.tabs.session.live // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            parental: screens.tabs.session.parental // qmllint disable unqualified
            clock: screens.shell.now // qmllint disable unqualified
            // The channel tiles of its picker in the user's size, with or without names.
            tileStyle: ChannelTileStyle {
                showsNames: screens.shell.settings.showsChannelNames // qmllint disable unqualified
                size: screens.shell.settings.tileSize // qmllint disable unqualified
            }
        }
    }
    readonly property Component livePlayer: Component {
        PlayerScreen {
            model: screens.tabs.session.live // qmllint disable unqualified
            organization: screens.tabs.session.organization // qmllint disable unqualified
            clock: screens.shell.now // qmllint disable unqualified
            // Escape on the cover closes every presented player, also from inside the live one.
            onCloseRequested: screens.tabs.dismissPlayerCover() // qmllint disable unqualified
        }
    }
    readonly property Component moviePlayer: Component {
        VODPlayerScreen {
            model: screens.tabs.session.vodPlayer // qmllint disable unqualified
            clock: screens.shell.now // qmllint disable unqualified
        }
    }

    // The content of the sheets, and the organization's own sheets over everything.
    readonly property Component pinPrompt: Component {
        PINPromptView {
            parental: screens.tabs.session.parental // qmllint disable unqualified
            // A right PIN ends the prompt through the model; cancelling ends it here.
            onCancelled: parental.isPromptingPIN = false
        }
    }
    readonly property Component settings: Component {
        SettingsView {
            settings: screens.shell.settings // qmllint disable unqualified
            session: screens.tabs.session // qmllint disable unqualified
            appModel: screens.shell.appModel // qmllint disable unqualified
            backup: screens.shell.backup // qmllint disable unqualified
        }
    }
    // Made afresh for every opening, on the page asked for.
    readonly property Component listEditor: Component {
        Loader {
            active: screens.tabs.editorPage.length > 0 // qmllint disable unqualified
            focus: true
            sourceComponent: ListEditorView {
                settings: screens.shell.settings // qmllint disable unqualified
                organization: screens.tabs.session.organization // qmllint disable unqualified
                liveGroups: screens.tabs.session.live.groups // qmllint disable unqualified
                movieGroups: screens.tabs.session.movies.groupList // qmllint disable unqualified
                seriesGroups: screens.tabs.session.series.groupList // qmllint disable unqualified
                page: screens.tabs.editorPage // qmllint disable unqualified
                closable: true
                onCloseRequested: screens.tabs.closeListEditor() // qmllint disable unqualified
            }
        }
    }
    // Over every screen and sheet of the session, the list editor's included: the one place where
    // a rename or a new folder asked for anywhere is shown, and where the organization's failures
    // are told.
    readonly property Component organizationSheets: Component {
        OrganizationSheets {
            organization: screens.tabs.session.organization // qmllint disable unqualified
        }
    }

    function tabPage(tab: string): Component {
        switch (tab) {
        case "home":
            return screens.home;
        case "live":
            return screens.live;
        case "movies":
            return screens.movies;
        case "series":
            return screens.series;
        case "library":
            return screens.library;
        case "search":
            return screens.search;
        }
        return null;
    }

    function player(cover: int): Component {
        switch (cover) {
        case MainTabModel.Cover.multiview:
            return screens.multiviewPlayer;
        case MainTabModel.Cover.live:
            return screens.livePlayer;
        case MainTabModel.Cover.movie:
            return screens.moviePlayer;
        }
        return null;
    }
}
