import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.Settings
import Ondivo.App

// "Programmführer": the offset added to every guide time and the zone the times are shown in.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Programmführer"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    objectName: "guidePage"

    SettingsPickers {
        id: pickers

        settings: page.settings
    }

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Programmführer"
            footer: "Der Zeitversatz verschiebt alle Sendezeiten, falls dein Anbieter in einer anderen Zeitzone sendet."

            FormChoiceRow {
                objectName: "offsetRow"
                pickerName: "offsetPicker"
                focus: true
                label: "EPG-Zeitversatz"
                options: pickers.offsetTitles
                currentIndex: pickers.offsetIndex
                onChosen: index => pickers.chooseOffset(index)
            }

            FormChoiceRow {
                objectName: "timeZoneRow"
                pickerName: "timeZonePicker"
                label: "Zeitzone"
                options: pickers.timeZoneTitles
                currentIndex: pickers.timeZoneIndex
                onChosen: index => pickers.chooseTimeZone(index)
            }
        }
    }
}
