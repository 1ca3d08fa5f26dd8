import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: window
    width: 1280
    height: 720
    visible: true
    title: "Ondivo"
    color: "#0E0F12"
    font.family: "Geist"

    Label {
        anchors.centerIn: parent
        text: "Ondivo"
        color: "#F2F3F5"
        font.family: "Geist"
        font.weight: Font.Medium
        font.pixelSize: 48
    }
}
