pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Player
import Ondivo.Library

// The page of the "Filme" and "Serien" tabs over one library: while the library loads, its
// progress; a failed first load with "Erneut versuchen"; a source without items; else the groups
// and posters of the category split view. A menu refreshes the list (its symbol turns into a
// spinner while that runs) and a failed refresh shows in an alert. A poster opens its movie or
// series page over the posters; Escape or the back button returns to them with the same group
// chosen and the same poster focused.
FocusScope {
    id: page

    required property VODCatalogModel catalog
    required property VODPlayerModel player
    required property OrganizationModel organization
    required property ParentalControl parental
    property BackdropState backdrop: null

    readonly property bool isSeries: catalog.isSeries
    readonly property string title: isSeries ? "Serien" : "Filme"
    // The movie or series page shown over the posters; null while none is.
    property Item detail: null

    objectName: "vodBrowse"

    Component.onCompleted: {
        page.catalog.startLoad();
        // A refresh that failed before the page was made (the caches cleared from the settings)
        // shows its failure now.
        if (page.catalog.errorMessage.length > 0)
            refreshAlert.open();
    }

    // Opens the page of a poster that the split view shows.
    function openItem(itemID: string) {
        if (page.detail)
            return;
        const properties = { itemID: itemID };
        page.detail = (page.isSeries ? seriesDestination : movieDestination).createObject(detailHost, properties);
        if (page.detail)
            page.detail.forceActiveFocus(Qt.TabFocusReason);
    }

    function goBack() {
        if (!page.detail)
            return;
        page.detail.destroy();
        page.detail = null;
        rootContent.forceActiveFocus(Qt.TabFocusReason);
    }

    Keys.onEscapePressed: event => {
        event.accepted = page.detail !== null;
        page.goBack();
    }

    ThemeBackground {}

    FocusScope {
        id: rootContent

        objectName: "rootContent"
        anchors.fill: parent
        visible: page.detail === null
        focus: true

        Text {
            objectName: "pageTitle"
            x: 60
            y: 18
            text: page.title
            font: Theme.title1
            color: Theme.ink
        }

        T.AbstractButton {
            id: refreshButton

            objectName: "refreshMenu"
            anchors.right: parent.right
            anchors.rightMargin: 60
            y: 14
            implicitWidth: Theme.layout.minimumControlHeight
            implicitHeight: Theme.layout.minimumControlHeight
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            onClicked: refreshMenu.openBelow(refreshButton)
            Keys.onReturnPressed: refreshMenu.openBelow(refreshButton)
            Keys.onEnterPressed: refreshMenu.openBelow(refreshButton)
            Accessible.name: "Liste aktualisieren"

            background: Rectangle {
                radius: height / 2
                color: refreshButton.hovered || refreshButton.activeFocus ? Theme.surface : "transparent"

                FocusLift {
                    anchors.fill: parent
                    radius: parent.radius
                    isActive: refreshButton.activeFocus
                }
            }

            contentItem: Item {
                Icon {
                    objectName: "refreshSymbol"
                    visible: !page.catalog.isRefreshing
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    symbol: "ellipsis.circle"
                    color: Theme.ink
                }

                Spinner {
                    objectName: "refreshSpinner"
                    visible: page.catalog.isRefreshing
                    anchors.centerIn: parent
                }
            }
        }

        ContextMenu {
            id: refreshMenu

            objectName: "refreshEntries"

            ContextMenuItem {
                objectName: "refreshEntry"
                text: "Liste aktualisieren"
                enabled: !page.catalog.isRefreshing
                onTriggered: page.catalog.startRefresh()
            }
        }

        Item {
            id: body

            anchors.fill: parent
            anchors.topMargin: 72

            Column {
                objectName: "loadingState"
                visible: page.catalog.phase === LoadPhase.Loading
                anchors.centerIn: parent
                spacing: 20

                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: parent.visible
                }

                Text {
                    text: page.isSeries ? "Serien werden geladen …" : "Filme werden geladen …"
                    font: Theme.body
                    color: Theme.inkSecondary
                }
            }

            Column {
                objectName: "failedState"
                visible: page.catalog.phase === LoadPhase.Failed
                anchors.centerIn: parent
                width: Math.min(parent.width - 80, 560)
                spacing: 24

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.catalog.phaseMessage
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.ink
                }

                PillButtonStyle {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    focus: page.catalog.phase === LoadPhase.Failed
                    text: "Erneut versuchen"
                    onClicked: page.catalog.startLoad()
                }
            }

            Text {
                objectName: "emptyState"
                visible: page.catalog.phase === LoadPhase.Ready && page.catalog.groupList.count === 0
                anchors.centerIn: parent
                text: "Dein Anbieter liefert hier keine Inhalte."
                font: Theme.body
                color: Theme.inkSecondary
            }

            // The emptiness test reads the catalog's own groups: a library whose groups the user
            // has all hidden still shows the split view, with an empty list.
            CategorySplitView {
                id: split

                objectName: "categorySplit"
                anchors.fill: parent
                visible: page.catalog.phase === LoadPhase.Ready && page.catalog.groupList.count > 0
                focus: visible
                catalog: page.catalog
                organization: page.organization
                parental: page.parental
                backdrop: page.backdrop
                listWidth: 280
                onItemChosen: itemID => page.openItem(itemID)
            }
        }
    }

    FocusScope {
        id: detailHost

        objectName: "detailHost"
        anchors.fill: parent
        visible: page.detail !== null
    }

    Component {
        id: movieDestination

        MovieDetailView {
            id: movieView

            required property string itemID

            anchors.fill: parent
            model: split.model.openItem(itemID, page.player, movieView) as MovieDetailModel
            player: page.player
            backTitle: page.title
            onBack: page.goBack()
        }
    }

    Component {
        id: seriesDestination

        SeriesDetailView {
            id: seriesView

            required property string itemID

            anchors.fill: parent
            model: split.model.openItem(itemID, page.player, seriesView) as SeriesDetailModel
            player: page.player
            backTitle: page.title
            onBack: page.goBack()
        }
    }

    AlertDialog {
        id: refreshAlert

        objectName: "refreshAlert"
        title: "Aktualisieren fehlgeschlagen"
        message: page.catalog.errorMessage
        confirmText: "OK"
        onClosed: page.catalog.clearError()
    }

    Connections {
        target: page.catalog

        function onErrorMessageChanged() {
            if (page.catalog.errorMessage.length > 0 && !refreshAlert.opened)
                refreshAlert.open();
        }
    }
}
