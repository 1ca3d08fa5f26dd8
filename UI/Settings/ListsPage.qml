import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App
import Ondivo.ListEditor
import Ondivo.ChannelNumbers

// Not bound components: the stack makes the pushed pages, which Qt 6.4 refuses for a bound
// component of another file.

// "Listen & Ordner": three links, each pushing its page onto the settings' stack with the
// session's models.
FocusScope {
    id: lists

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Listen & Ordner"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    // Onto the stack the page is on.
    function open(component: Component) {
        if (T.StackView.view)
            T.StackView.view.push(component);
    }

    objectName: "listsPage"

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true

            FormRow {
                objectName: "listEditorLink"
                focus: true
                label: "Meine Listen und Startseite"
                showsChevron: true
                onActivated: lists.open(listEditor)
            }

            FormRow {
                objectName: "organizationLink"
                label: "Favoriten & Ordner"
                showsChevron: true
                onActivated: lists.open(organizationSettings)
            }

            FormRow {
                objectName: "channelNumbersLink"
                label: "Kanalnummern"
                showsChevron: true
                onActivated: lists.open(channelNumbers)
            }
        }
    }

    Component {
        id: listEditor

        ListEditorView {
            settings: lists.settings // qmllint disable unqualified
            organization: lists.session.organization // qmllint disable unqualified
            liveGroups: lists.session.live.groups // qmllint disable unqualified
            movieGroups: lists.session.movies.groupList // qmllint disable unqualified
            seriesGroups: lists.session.series.groupList // qmllint disable unqualified
            page: "categories"
            showsHeader: false
        }
    }

    Component {
        id: organizationSettings

        OrganizationSettingsView {
            showsHeader: false
            organization: lists.session.organization // qmllint disable unqualified
            liveGroups: lists.session.live.groups // qmllint disable unqualified
            movieGroups: lists.session.movies.groupList // qmllint disable unqualified
            seriesGroups: lists.session.series.groupList // qmllint disable unqualified
        }
    }

    Component {
        id: channelNumbers

        ChannelNumbersView {
            showsHeader: false
            live: lists.session.live // qmllint disable unqualified
            organization: lists.session.organization // qmllint disable unqualified
        }
    }
}
