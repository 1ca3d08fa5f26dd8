import QtQuick
import Ondivo.Theme

// The splash over the window's first content: the mark and the maker's line on the splash's own
// dark background. A click anywhere or 0.7 s on screen calls finished once.
Rectangle {
    id: intro

    signal finished

    property bool hasFinished: false

    function finish() {
        if (intro.hasFinished)
            return;
        intro.hasFinished = true;
        timer.stop();
        intro.finished();
    }

    color: Qt.rgba(9 / 255, 10 / 255, 10 / 255, 1)
    Accessible.role: Accessible.Graphic
    Accessible.name: "Ondivo+"

    Column {
        anchors.centerIn: parent
        spacing: 28

        Lockup {
            id: mark

            anchors.horizontalCenter: parent.horizontalCenter
            // About 420 wide in the title face.
            pixelSize: 110
            color: Qt.rgba(253 / 255, 253 / 255, 252 / 255, 1)
            Accessible.ignored: true
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Ein Produkt von ZUVO LAB"
            font: Theme.micro
            color: Qt.rgba(217 / 255, 218 / 255, 216 / 255, 1)
        }
    }

    MouseArea {
        objectName: "introTap"
        anchors.fill: parent
        onClicked: intro.finish()
    }

    Timer {
        id: timer

        interval: 700
        running: true
        onTriggered: intro.finish()
    }
}
