import QtQuick
import Ondivo.Live
import Ondivo.Organization
import Ondivo.Shared
import Ondivo.Theme

// The channel in the player: its number, logo and name with what runs now (and how far it is)
// and what comes next. No clock times: the banner is about the channel.
FadingPanel {
    id: banner

    required property LiveTVViewModel model
    property OrganizationModel organization: null
    property ViewClock clock: null

    readonly property string name: organization ? organization.channelName(model.nowPlayingID, model.nowPlayingName)
                                                : model.nowPlayingName
    // Re-read whenever the guide's now and next change.
    readonly property var nowNext: model.epg && model.epg.nowNextRevision >= 0 ? model.epg.nowNextOf(model.nowPlayingID)
                                                                              : ({})
    readonly property bool hasNow: nowNext.nowTitle !== undefined
    readonly property bool hasNext: nowNext.nextTitle !== undefined
    readonly property real now: clock ? clock.now : Date.now() / 1000
    readonly property real elapsedShare: {
        if (!hasNow)
            return 0;
        const duration = Math.max(1, nowNext.nowStop - nowNext.nowStart);
        return Math.max(0, Math.min(1, (banner.now - nowNext.nowStart) / duration));
    }

    radius: 20
    implicitHeight: Math.max(row.implicitHeight, 60) + 36
    Accessible.name: {
        const parts = [];
        if (model.nowPlayingNumber > 0)
            parts.push(qsTr("Kanal %1").arg(model.nowPlayingNumber));
        parts.push(banner.name);
        if (hasNow)
            parts.push(qsTr("Jetzt: %1").arg(nowNext.nowTitle));
        return parts.join(", ");
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        spacing: 24

        Text {
            objectName: "bannerNumber"
            visible: banner.model.nowPlayingNumber > 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(120, implicitWidth)
            horizontalAlignment: Text.AlignRight
            text: banner.model.nowPlayingNumber
            font.family: Theme.monoFontFamily
            font.pixelSize: Theme.display.pixelSize
            color: "white"
        }

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 96
            height: 60

            Icon {
                anchors.centerIn: parent
                width: 40
                height: 40
                visible: !logo.hasImage
                symbol: "tv"
                color: Qt.rgba(1, 1, 1, 0.6)
            }

            CachedImage {
                id: logo
                anchors.fill: parent
                url: banner.model.nowPlayingLogo
                contentMode: CachedImage.ContentMode.fit
                maxPixel: 240
                interpolation: CachedImage.Interpolation.medium
            }
        }

        Column {
            id: lines
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - x
            spacing: 4

            Text {
                objectName: "bannerName"
                width: parent.width
                text: banner.name
                textFormat: Text.PlainText
                font: Theme.headline
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Text {
                objectName: "bannerNow"
                visible: banner.hasNow
                width: parent.width
                text: qsTr("Jetzt: %1").arg(banner.nowNext.nowTitle)
                textFormat: Text.PlainText
                font: Theme.small
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Item {
                objectName: "bannerProgress"
                visible: banner.hasNow
                width: parent.width
                height: 6
                Accessible.ignored: true

                Rectangle {
                    anchors.fill: parent
                    radius: 3
                    color: Qt.rgba(1, 1, 1, 0.25)
                }

                Rectangle {
                    width: parent.width * banner.elapsedShare
                    height: parent.height
                    radius: 3
                    color: Theme.orange
                }
            }

            Text {
                objectName: "bannerNext"
                visible: banner.hasNext
                width: parent.width
                text: qsTr("Danach: %1").arg(banner.nowNext.nextTitle)
                textFormat: Text.PlainText
                font: Theme.small
                color: Qt.rgba(1, 1, 1, 0.7)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
