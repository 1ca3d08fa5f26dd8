import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App
import Ondivo.Parental

// Not bound components: the stack makes the pushed page, which Qt 6.4 refuses for a bound
// component of another file.

// "Kindersicherung": the link to the PIN and the locked categories, and under it whether a PIN
// is set.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Kindersicherung"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    // Onto the stack the page is on.
    function open(component: Component) {
        if (T.StackView.view)
            T.StackView.view.push(component);
    }

    objectName: "parentalPage"

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            objectName: "parentalSection"
            Layout.fillWidth: true
            footer: page.session.parental.hasPIN ? "Kindersicherung ist aktiv."
                                                 : "Mit einer PIN lassen sich Kategorien sperren."

            FormRow {
                objectName: "parentalLink"
                focus: true
                label: "Kindersicherung"
                showsChevron: true
                onActivated: page.open(parentalSettings)
            }
        }
    }

    Component {
        id: parentalSettings

        ParentalSettingsView {
            readonly property string title: "Kindersicherung"

            showsHeader: false
            parental: page.session.parental // qmllint disable unqualified
            liveGroups: page.session.live.groups // qmllint disable unqualified
            movies: page.session.movies // qmllint disable unqualified
            series: page.session.series // qmllint disable unqualified
        }
    }
}
