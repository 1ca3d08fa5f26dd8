import QtQuick
import Ondivo.Live
import Ondivo.Theme

// Under the player bar's title: the catch-up programme that plays, else what runs now and next
// on the channel, else nothing.
Column {
    id: info

    required property LiveTVViewModel model
    readonly property var nowNext: model.epg && model.epg.nowNextRevision >= 0 ? model.epg.nowNextOf(model.nowPlayingID)
                                                                              : ({})

    spacing: 2

    Text {
        objectName: "catchupLine"
        visible: info.model.isCatchup
        width: parent.width
        text: qsTr("Aufnahme: %1").arg(info.model.catchupTitle)
        textFormat: Text.PlainText
        font: Theme.small
        color: "white"
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Text {
        objectName: "nowLine"
        visible: !info.model.isCatchup && info.nowNext.nowTitle !== undefined
        width: parent.width
        text: qsTr("Jetzt: %1").arg(info.nowNext.nowTitle)
        textFormat: Text.PlainText
        font: Theme.small
        color: "white"
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Text {
        objectName: "nextLine"
        visible: !info.model.isCatchup && info.nowNext.nextTitle !== undefined
        width: parent.width
        text: qsTr("Danach: %1").arg(info.nowNext.nextTitle)
        textFormat: Text.PlainText
        font: Theme.small
        color: Qt.rgba(1, 1, 1, 0.7)
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
