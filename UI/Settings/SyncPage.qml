import QtQuick
import Ondivo.Theme
import Ondivo.App
import Ondivo.Settings

// Placeholder: replaced by the real page. It has the pages' common properties and signals and
// shows only its title.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "iCloud-Sync"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    Text {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        text: page.title
        font: Theme.headline
        color: Theme.inkSecondary
        textFormat: Text.PlainText
    }
}
