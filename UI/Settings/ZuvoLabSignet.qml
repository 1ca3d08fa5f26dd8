import QtQuick
import Ondivo.Theme

// The maker's mark, drawn rather than shipped as a picture: a near-black rounded square, the
// same in both appearances, with the signal-orange dot in its lower right corner. It fills the
// square of the smaller side of its frame, centred.
Item {
    id: signet

    readonly property real side: Math.min(signet.width, signet.height)

    implicitWidth: 16
    implicitHeight: 16

    Item {
        objectName: "signetSquare"
        width: signet.side
        height: signet.side
        anchors.centerIn: parent

        Rectangle {
            anchors.fill: parent
            radius: 0.22 * signet.side
            color: Qt.rgba(9 / 255, 10 / 255, 10 / 255, 1)
            antialiasing: true
        }

        Rectangle {
            objectName: "signetDot"
            x: 0.6 * signet.side
            y: 0.6 * signet.side
            width: 0.29 * signet.side
            height: width
            radius: width / 2
            color: Theme.orange
            antialiasing: true
        }
    }
}
