import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App

// "Darstellung": channel names under the tiles, the tile size and the program's language, which
// is shown only: there is no language setting.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Darstellung"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    objectName: "appearancePage"

    SettingsPickers {
        id: pickers

        settings: page.settings
    }

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Darstellung"

            FormSwitchRow {
                objectName: "channelNamesRow"
                focus: true
                label: "Sendernamen unter den Kacheln"
                checked: page.settings.showsChannelNames
                onToggled: on => page.settings.showsChannelNames = on
            }

            FormChoiceRow {
                objectName: "tileSizeRow"
                pickerName: "tileSizePicker"
                label: "Kachelgrösse"
                options: pickers.tileSizeTitles
                currentIndex: pickers.tileSizeIndex
                onChosen: index => pickers.chooseTileSize(index)
            }

            FormRow {
                objectName: "languageRow"
                label: "Sprache"
                value: pickers.languageName
            }
        }
    }
}
