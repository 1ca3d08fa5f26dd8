import QtQuick
import Ondivo.Player

// The audio menu (only with two or more tracks) and the subtitle menu (only when the media has
// subtitles; first entry "Aus"), side by side, laid out by the row they sit in.
Row {
    id: root

    required property PlayerTransport transport
    property bool opensUpward: false

    spacing: 8

    TrackMenuButton {
        objectName: root.objectName + ".audio"
        visible: root.transport.audioMenu.length > 0
        symbol: "speaker.wave.2"
        label: qsTr("Audiospur")
        entries: root.transport.audioMenu
        opensUpward: root.opensUpward
        onChosen: trackID => root.transport.selectAudio(trackID)
    }

    TrackMenuButton {
        objectName: root.objectName + ".subtitles"
        visible: root.transport.subtitleMenu.length > 0
        symbol: "captions.bubble"
        label: qsTr("Untertitel")
        entries: root.transport.subtitleMenu
        opensUpward: root.opensUpward
        onChosen: trackID => root.transport.selectSubtitle(trackID)
    }
}
