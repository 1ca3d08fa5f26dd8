import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Settings
import Ondivo.App

// Not bound components: the stack makes the page, which Qt 6.4 refuses for a bound component.

// One settings page alone in a frame of the settings sheet's size (at most 760 by 760, 80 smaller
// than the window), under a bar with its title, as the settings screen pushes it.
Item {
    id: shot

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    // The page's file name without ".qml".
    required property string page
    property bool isClearing: false

    function pageComponent(name: string): Component {
        switch (name) {
        case "SourcesPage":
            return sources;
        case "ListsPage":
            return lists;
        case "ParentalPage":
            return parental;
        case "AppearancePage":
            return appearance;
        case "PlaybackPage":
            return playback;
        case "GuidePage":
            return guide;
        case "DataPage":
            return data;
        }
        return sync;
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.dim
    }

    // A sheet as in the program, so that what opens over the page keeps inside it.
    Sheet {
        width: Math.min(760, shot.width - 80)
        height: Math.min(760, shot.height - 80)
        padding: 1
        Component.onCompleted: open()

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Text {
                Layout.fillWidth: true
                Layout.topMargin: Theme.layout.spacingLarge
                horizontalAlignment: Text.AlignHCenter
                // Any page has a title; the stack knows only items.
                text: stack.currentItem ? stack.currentItem.title : "" // qmllint disable type
                font: Theme.headline
                color: Theme.ink
                textFormat: Text.PlainText
            }

            T.StackView {
                id: stack

                Layout.fillWidth: true
                Layout.fillHeight: true
                focus: true
                initialItem: shot.pageComponent(shot.page)
            }
        }
    }

    Component {
        id: sources

        SourcesPage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
        }
    }
    Component {
        id: lists

        ListsPage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
        }
    }
    Component {
        id: parental

        ParentalPage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
        }
    }
    Component {
        id: appearance

        AppearancePage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
        }
    }
    Component {
        id: playback

        PlaybackPage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
        }
    }
    Component {
        id: guide

        GuidePage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
        }
    }
    Component {
        id: data

        DataPage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
            isClearing: shot.isClearing // qmllint disable unqualified
        }
    }
    Component {
        id: sync

        SyncPage {
            settings: shot.settings // qmllint disable unqualified
            session: shot.session // qmllint disable unqualified
            appModel: shot.appModel // qmllint disable unqualified
        }
    }
}
