import QtQuick
import Ondivo.Theme

// "Zurück zum Fernsehen": plays the last channel again. Fades in and out with its condition.
PillButtonStyle {
    id: button

    property bool shown: false

    objectName: "returnToLive"
    text: "Zurück zum Fernsehen"
    isProminent: true
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    Accessible.name: text

    Behavior on opacity {
        NumberAnimation {
            duration: Theme.motion.duration(Theme.motion.standard)
        }
    }

    contentItem: Row {
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            symbol: "tv.fill"
            color: Theme.textOnForeground
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: Theme.textOnForeground
        }
    }
}
