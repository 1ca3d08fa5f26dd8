import QtQuick
import Ondivo.Theme
import Ondivo.Live

// The "Programmführer" mode until the guide grid takes its place: the page with its title.
FocusScope {
    id: layer

    required property LiveTVViewModel live

    Text {
        objectName: "guideTitle"
        x: 48
        y: 24
        text: qsTr("Programmführer")
        textFormat: Text.PlainText
        font: Theme.title2
        color: Theme.ink
    }
}
