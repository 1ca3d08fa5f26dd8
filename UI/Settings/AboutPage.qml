pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.App
import Ondivo.Settings

// "Über Ondivo+": the version, the note that the program brings no content and names its
// playback library, and the maker line.
FocusScope {
    id: page

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    property bool isClearing: false
    readonly property string title: "Über Ondivo+"

    signal removeProfileRequested(string profileID, string profileName)
    signal clearCacheRequested

    AboutText {
        id: about
    }

    ScrollingForm {
        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Über Ondivo+"
            footer: about.playerNote

            FormRow {
                objectName: "versionRow"
                label: "Version"
                value: about.version
                focus: true
            }

            Item {
                width: parent ? parent.width : 0
                implicitHeight: Theme.layout.minimumControlHeight + Theme.layout.spacingSmall

                ZuvoLabSender {
                    objectName: "makerLineRow"
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.layout.cardPadding
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
