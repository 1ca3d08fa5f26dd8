pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Live
import Ondivo.Organization
import Ondivo.Player
import Ondivo.Shared
import Ondivo.Theme

// What a zap shows over the live picture: the group banner at the top while the model has one,
// the channel banner at the bottom for 4 s after every play and every info request, and in the
// middle the typed digits or else the message about a number that led nowhere. It takes no
// pointer input and never writes to the model.
Item {
    id: root

    required property LiveTVViewModel model
    property OrganizationModel organization: null
    property ViewClock clock: null
    property int infoToken: 0
    readonly property bool showsChannelBanner: banner.isVisible
    // A typed number or the message about one holds the middle of the picture.
    readonly property bool showsNumber: root.model.numberEntry !== "" || root.model.numberMessage !== ""
    // Seconds the channel banner stays after the last reason to show it.
    readonly property real bannerSeconds: 4

    function showChannelBanner() {
        banner.reveal(root.bannerSeconds);
    }

    enabled: false

    BarVisibility {
        id: banner
        clock: root.clock
    }

    Component.onCompleted: root.showChannelBanner()
    onInfoTokenChanged: root.showChannelBanner()

    Connections {
        target: root.model
        function onBannerTokenChanged() {
            root.showChannelBanner();
        }
    }

    Item {
        anchors.fill: parent
        anchors.margins: 24

        FadingPanel {
            objectName: "groupBanner"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            shown: root.model.groupBannerName !== ""
            radius: 20
            implicitWidth: groupRow.implicitWidth + 48
            implicitHeight: groupRow.implicitHeight + 24
            Accessible.name: qsTr("Gruppe %1, %2 von %3").arg(groupName.text).arg(root.model.groupBannerPosition).arg(
                root.model.groupBannerCount)

            Row {
                id: groupRow
                anchors.centerIn: parent
                spacing: 12

                Text {
                    id: groupName
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.organization ? root.organization.liveGroupName(root.model.groupBannerName)
                                            : root.model.groupBannerName
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 600)
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "·"
                    font: Theme.body
                    color: Qt.rgba(1, 1, 1, 0.7)
                }

                Text {
                    objectName: "groupPosition"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("%1 von %2").arg(root.model.groupBannerPosition).arg(root.model.groupBannerCount)
                    font.family: Theme.monoFontFamily
                    font.pixelSize: Theme.body.pixelSize
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
            }
        }

        ChannelBanner {
            objectName: "channelBanner"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 1100)
            shown: root.showsChannelBanner && root.model.nowPlayingID !== ""
            model: root.model
            organization: root.organization
            clock: root.clock
        }

        FadingPanel {
            objectName: "numberEntryBadge"
            anchors.centerIn: parent
            shown: root.model.numberEntry !== ""
            radius: 20
            implicitWidth: entryText.implicitWidth + 72
            implicitHeight: entryText.implicitHeight + 32
            Accessible.name: qsTr("Kanalnummer %1").arg(root.model.numberEntry)

            Text {
                id: entryText
                anchors.centerIn: parent
                text: root.model.numberEntry
                font.family: Theme.monoFontFamily
                font.pixelSize: Theme.display.pixelSize
                color: "white"
            }
        }

        FadingPanel {
            objectName: "numberMessageBadge"
            anchors.centerIn: parent
            shown: root.model.numberEntry === "" && root.model.numberMessage !== ""
            radius: 24
            implicitWidth: messageText.implicitWidth + 56
            implicitHeight: messageText.implicitHeight + 28

            Text {
                id: messageText
                objectName: "numberMessage"
                anchors.centerIn: parent
                text: root.model.numberMessage
                textFormat: Text.PlainText
                font: Theme.headline
                color: "white"
            }
        }
    }
}
