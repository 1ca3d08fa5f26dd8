import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App

// "Wiedergabe": the picture's aspect, the buffer, the channel at launch and the next episode.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Wiedergabe"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    objectName: "playbackPage"

    SettingsPickers {
        id: pickers

        settings: page.settings
    }

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Wiedergabe"

            FormChoiceRow {
                objectName: "aspectRow"
                pickerName: "aspectPicker"
                focus: true
                label: "Seitenverhältnis"
                options: pickers.aspectTitles
                currentIndex: pickers.aspectIndex
                onChosen: index => pickers.chooseAspect(index)
            }

            FormChoiceRow {
                objectName: "bufferRow"
                pickerName: "bufferPicker"
                label: "Puffer"
                options: pickers.bufferTitles
                currentIndex: pickers.bufferIndex
                onChosen: index => pickers.chooseBuffer(index)
            }

            FormChoiceRow {
                objectName: "startRow"
                pickerName: "startPicker"
                label: "Beim Start"
                options: pickers.startTitles
                currentIndex: pickers.startIndex
                onChosen: index => pickers.chooseStart(index)
            }

            FormSwitchRow {
                objectName: "autoPlayRow"
                label: "Nächste Episode automatisch abspielen"
                checked: page.settings.autoPlayNextEpisode
                onToggled: on => page.settings.autoPlayNextEpisode = on
            }
        }
    }
}
