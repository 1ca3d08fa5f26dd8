import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App

// "Sync": the sync section over the session's monitor; the clearing of the watch history
// is the session's, and its end releases the section's button.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Sync"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    objectName: "syncPage"

    Connections {
        target: page.session

        function onWatchHistoryCleared() {
            section.historyCleared();
        }
    }

    ScrollingForm {
        anchors.fill: parent
        focus: true

        SyncSettingsSection {
            id: section

            objectName: "syncSection"
            Layout.fillWidth: true
            sync: page.session.syncMonitor
            onClearHistoryRequested: page.session.clearWatchHistory()
        }
    }
}
