import QtQuick
import Ondivo.Shell
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.App
import Ondivo.Shared
import Ondivo.ListEditor

// The components that Loaders make here read this file's ids: with bound components, which
// would make that qualified, Qt 6.4 refuses a Loader's component from another file, so those
// lines carry a qmllint directive instead.

// The window's content while a profile is live: the tabs as a sidebar or a tab bar (the user
// switches), the selected tab's page, the return-to-live button, the player cover over
// everything, and the PIN, settings and list-editor sheets. Made anew for every session, so a
// profile switch starts on the first tab with no sheet open.
FocusScope {
    id: view

    required property AppShell shell
    required property MainTabModel tabs

    readonly property ProfileSession session: tabs.session
    readonly property TabCustomization customization: shell.customization
    readonly property bool usesSidebar: customization.usesSidebar
    readonly property Screens screens: Screens {
        shell: view.shell
        tabs: view.tabs
    }

    objectName: "mainTabView"
    focus: true

    Component.onCompleted: {
        view.shell.viewShown(view);
        view.focusTabs();
    }

    function focusTabs() {
        (view.usesSidebar ? sidebarTabs : barTabs).forceActiveFocus(Qt.OtherFocusReason);
    }

    ThemeBackground {}

    // The sidebar form.
    Rectangle {
        id: sidebar

        objectName: "sidebar"
        visible: view.usesSidebar
        width: visible ? 260 : 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.04)

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.1)
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: Theme.layout.spacingSmall

            RowLayout {
                Layout.fillWidth: true

                SidebarHeader {
                    Layout.fillWidth: true
                }

                FormSwitchButton {
                    objectName: "toTabBar"
                    accessibleName: "Tableiste zeigen"
                    onActivated: {
                        view.customization.usesSidebar = false;
                        view.focusTabs();
                    }
                }
            }

            Loader {
                id: sidebarTabs

                Layout.fillWidth: true
                Layout.fillHeight: true
                active: view.usesSidebar
                focus: view.usesSidebar
                sourceComponent: TabList {
                    customization: view.customization // qmllint disable unqualified
                    tabs: view.tabs // qmllint disable unqualified
                }
            }

            SidebarFooter {
                id: footer

                objectName: "sidebarFooter"
                Layout.fillWidth: true
                profileName: view.session.profileName
                avatarLetter: view.tabs.avatarLetter(view.session.profileName)
                expiryLine: view.tabs.expiryLineFor(view.session.live.accountExpirySeconds, view.shell.now.now)
                expiryUrgent: view.tabs.isExpiryUrgent(view.session.live.accountExpirySeconds, view.shell.now.now)
                isSelected: view.tabs.showsSettings
                onActivated: view.tabs.openSettingsSheet()
            }
        }
    }

    // The tab-bar form.
    Item {
        id: tabBar

        objectName: "tabBar"
        visible: !view.usesSidebar
        height: visible ? Theme.layout.minimumControlHeight + 2 * Theme.layout.spacingMedium : 0
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right

        FormSwitchButton {
            objectName: "toSidebar"
            anchors.left: parent.left
            anchors.leftMargin: Theme.layout.spacingLarge
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: "Seitenleiste zeigen"
            onActivated: {
                view.customization.usesSidebar = true;
                view.focusTabs();
            }
        }

        Rectangle {
            anchors.centerIn: barTabs
            width: barTabs.width + 8
            height: barTabs.height + 8
            radius: height / 2
            color: Theme.canvas
            border.width: 1
            border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)
        }

        Loader {
            id: barTabs

            anchors.centerIn: parent
            active: !view.usesSidebar
            focus: !view.usesSidebar
            sourceComponent: TabList {
                customization: view.customization // qmllint disable unqualified
                tabs: view.tabs // qmllint disable unqualified
                horizontal: true
            }
        }

        AvatarButton {
            anchors.right: parent.right
            anchors.rightMargin: Theme.layout.spacingLarge
            anchors.verticalCenter: parent.verticalCenter
            profileName: view.session.profileName
            avatarLetter: view.tabs.avatarLetter(view.session.profileName)
            isSelected: view.tabs.showsSettings
            onActivated: view.tabs.openSettingsSheet()
        }
    }

    // The pages; a page is made when its tab is first shown and kept while the session lives.
    Item {
        id: pages

        anchors.top: tabBar.bottom
        anchors.bottom: parent.bottom
        // While "Zurück zum Fernsehen" floats at the bottom, the pages end above it, so that it
        // never lies over a tile or a row, however far a page scrolls.
        anchors.bottomMargin: returnToLive.shown ? returnToLive.height + 2 * returnToLive.anchors.bottomMargin : 0
        anchors.left: sidebar.right
        anchors.right: parent.right
        clip: true

        Repeater {
            model: view.customization.tabs

            Loader {
                id: page

                required property string rowID
                required property string title

                readonly property bool isShown: view.tabs.selection === rowID // qmllint disable unqualified
                property bool wasShown: false

                objectName: "page-" + rowID
                anchors.fill: parent
                visible: isShown
                active: isShown || wasShown
                onIsShownChanged: if (isShown) page.wasShown = true
                Component.onCompleted: page.wasShown = page.isShown
                sourceComponent: view.screens.tabPage(rowID) ?? standIn // qmllint disable unqualified

                Component {
                    id: standIn

                    TabPlaceholder {
                        title: page.title // qmllint disable unqualified
                    }
                }
            }
        }
    }

    ReturnToLiveButton {
        id: returnToLive

        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 60
        anchors.bottomMargin: 16
        shown: view.tabs.showsReturnToLive
        onClicked: view.tabs.returnToLive()
    }

    PlayerCover {
        anchors.fill: parent
        tabs: view.tabs
        screens: view.screens
        onPresentedChanged: if (!presented) view.focusTabs()
    }

    // A tab the user hides while it is shown gives way to the first visible one.
    Connections {
        target: view.customization

        function onTabsChanged() {
            view.tabs.selection = view.customization.shownTab(view.tabs.selection);
        }
    }

    SlotSheet {
        id: pinSheet

        objectName: "pinSheet"
        title: "PIN eingeben"
        fitsContent: true
        content: view.screens.pinPrompt
        onClosed: view.tabs.dismissPINPrompt()
    }

    SettingsSheet {
        id: settingsSheet

        tabs: view.tabs
        screens: view.screens
    }

    ListEditorOpener {
        id: editorFrame
    }

    SlotSheet {
        id: editorSheet

        readonly property size frame: editorFrame.sheetSizeFor(Qt.size(view.width, view.height))

        objectName: "listEditorSheet"
        width: frame.width
        height: frame.height
        title: view.tabs.editorPage
        content: view.screens.listEditor
        onClosed: view.tabs.closeListEditor()
    }

    // Sheets follow their flags; a sheet the user closes writes its flag back.
    Connections {
        target: view.tabs

        function onShowsSettingsChanged() {
            view.follow(settingsSheet, view.tabs.showsSettings);
        }
        function onEditorPageChanged() {
            view.follow(editorSheet, view.tabs.editorPage.length > 0);
        }
    }

    Connections {
        target: view.session.parental

        function onIsPromptingPINChanged() {
            view.follow(pinSheet, view.session.parental.isPromptingPIN);
        }
    }

    function follow(sheet: Sheet, shown: bool) {
        if (shown && !sheet.opened)
            sheet.open();
        else if (!shown && sheet.visible)
            sheet.close();
    }

    Loader {
        active: view.screens.organizationSheets !== null
        sourceComponent: view.screens.organizationSheets
    }
}
