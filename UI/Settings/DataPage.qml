import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App

// "Daten": the daily refresh of the lists, and the clearing of the local caches, which the
// settings screen confirms and runs; while it runs the button waits.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Daten"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    objectName: "dataPage"

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Daten"

            FormSwitchRow {
                objectName: "autoRefreshRow"
                focus: true
                label: "Listen automatisch aktualisieren"
                checked: page.settings.autoRefresh
                onToggled: on => page.settings.autoRefresh = on
            }

            FormRow {
                objectName: "clearCacheRow"
                enabled: !page.isClearing
                label: "Cache leeren"
                labelColor: Theme.destructive
                Accessible.role: Accessible.Button
                Accessible.name: "Cache leeren"
                onActivated: page.clearCacheRequested()

                Spinner {
                    objectName: "clearCacheSpinner"
                    visible: page.isClearing
                }
            }
        }
    }
}
