import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Settings
import Ondivo.Organization
import Ondivo.ListEditor

// "Meine Listen" as the main view's sheet, sized for the window, or as a settings page.
Item {
    id: shot

    required property OrganizationModel organization
    required property SettingsModel settings
    required property RowList liveGroups
    required property RowList movieGroups
    required property RowList seriesGroups
    required property string page
    required property bool closable

    ThemeBackground {}

    ListEditorOpener {
        id: opener
    }

    Loader {
        anchors.fill: parent
        active: !shot.closable
        sourceComponent: editor
    }

    Sheet {
        id: sheet

        readonly property size frame: opener.sheetSizeFor(Qt.size(shot.width, shot.height))

        width: frame.width
        height: frame.height
        Component.onCompleted: if (shot.closable) sheet.open()

        Loader {
            anchors.fill: parent
            active: shot.closable
            focus: true
            sourceComponent: editor
        }
    }

    Component {
        id: editor

        ListEditorView {
            organization: shot.organization // qmllint disable unqualified
            settings: shot.settings // qmllint disable unqualified
            liveGroups: shot.liveGroups // qmllint disable unqualified
            movieGroups: shot.movieGroups // qmllint disable unqualified
            seriesGroups: shot.seriesGroups // qmllint disable unqualified
            page: shot.page // qmllint disable unqualified
            closable: shot.closable // qmllint disable unqualified
        }
    }
}
