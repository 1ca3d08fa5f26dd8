import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Settings
import Ondivo.Organization
import Ondivo.ListEditor

// The page components of the Loader below read this file's ids: with bound components, which
// would make that qualified, Qt 6.4 refuses a Loader's component, so those lines carry a
// directive for the linter instead.

// "Meine Listen": the page picker over "Kategorien", "Sender" and "Jetzt", and the chosen page,
// made afresh each time it is chosen. As a sheet (closable) it carries "Fertig". Its name sheet
// and alert are the main view's, which lie over every sheet.
FocusScope {
    id: view

    required property SettingsModel settings
    required property OrganizationModel organization
    // The provider's groups of each area as the catalog models list them.
    property RowList liveGroups: null
    property RowList movieGroups: null
    property RowList seriesGroups: null
    // The raw value of the page shown; a text that names no page shows the first.
    property string page: "categories"
    // The sheet form: "Fertig" closes it through closeRequested.
    property bool closable: false
    // False where the host's own bar already shows the title.
    property bool showsHeader: true

    readonly property string title: "Meine Listen"
    readonly property string shownPage: pages.pageOrFirst(view.page)

    signal closeRequested

    objectName: "listEditor"

    ListEditorOpener {
        id: pages
    }

    ThemeBackground {
        visible: !view.closable
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            visible: view.showsHeader || view.closable
            Layout.fillWidth: true
            // As a page its title stands over the column of the forms.
            Layout.maximumWidth: view.closable ? 100000 : 760
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: view.closable ? 0 : Theme.layout.spacingLarge
            Layout.rightMargin: view.closable ? 0 : Theme.layout.spacingLarge
            Layout.topMargin: view.closable ? 0 : Theme.layout.spacingLarge
            spacing: Theme.layout.spacingMedium

            BrandTitle {
                Layout.fillWidth: true
                text: view.title
                style: Theme.title1
            }

            PillButtonStyle {
                objectName: "doneButton"
                visible: view.closable
                text: "Fertig"
                isProminent: true
                onClicked: view.closeRequested()
            }
        }

        SegmentedControl {
            objectName: "pagePicker"
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            model: pages.pageTitles
            currentIndex: pages.pageIndex(view.shownPage)
            focus: true
            Accessible.name: "Bereich"
            onActivated: index => view.page = pages.pageAt(index)
        }

        Loader {
            id: pageLoader

            objectName: "pageLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: view.shownPage === "channels" ? channelPage
                                                          : (view.shownPage === "home" ? homePage : categoryPage)
        }
    }

    Component {
        id: categoryPage

        CategoryEditor {
            organization: view.organization // qmllint disable unqualified
            liveGroups: view.liveGroups // qmllint disable unqualified
            movieGroups: view.movieGroups // qmllint disable unqualified
            seriesGroups: view.seriesGroups // qmllint disable unqualified
        }
    }

    Component {
        id: channelPage

        ChannelEditor {
            organization: view.organization // qmllint disable unqualified
            groups: view.liveGroups // qmllint disable unqualified
        }
    }

    Component {
        id: homePage

        HomeLayoutEditor {
            settings: view.settings // qmllint disable unqualified
        }
    }
}
