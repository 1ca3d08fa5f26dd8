pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.App
import Ondivo.Settings

// The backup page: export into a file and restore from one. The page only asks; the settings
// screen owns the file dialogs, the runs and the "Backup" alert, so that they go on while the
// user moves elsewhere in the settings.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Backup"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested
    signal exportRequested
    signal importRequested

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Backup"
            footer: "Das Backup enthält Einstellungen, Favoriten, Ordner und Wiedergabestand, aber keine Zugangsdaten und keine PIN. Speichere die Datei z. B. auf einem USB-Stick, um sie auf einen anderen Computer mitzunehmen."

            FormRow {
                objectName: "backupExport"
                label: "Backup exportieren …"
                labelColor: Theme.accent
                focus: true
                onActivated: page.exportRequested()
            }

            FormRow {
                objectName: "backupImport"
                label: "Backup wiederherstellen …"
                labelColor: Theme.accent
                onActivated: page.importRequested()
            }
        }
    }
}
