pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// One programme found by the search: its title, and below it the channel with the start as
// weekday and time and the stop time in the display zone; "Läuft jetzt" while it is on air.
// Activating it tunes the channel live.
T.AbstractButton {
    id: row

    property string title: ""
    // The channel with the start and stop times (SearchModel.programmeLine).
    property string line: ""
    // Seconds since 1970, already moved by the guide offset.
    property real start: 0
    property real stop: 0
    // "Now" in seconds since 1970, from the view clock.
    property real now: 0

    readonly property bool isAiring: start <= now && stop > now

    signal play

    implicitHeight: Math.max(44, texts.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.ClickFocus
    onClicked: row.play()
    scale: row.down ? 0.99 : 1

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.isAiring ? qsTr("Sender öffnen") : qsTr("Sender öffnen, die Sendung läuft später")

    Keys.onReturnPressed: row.play()
    Keys.onEnterPressed: row.play()

    background: Rectangle {
        radius: 8
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, row.hovered || row.activeFocus ? 0.12 : 0.08)

        FocusLift {
            anchors.fill: parent
            radius: 8
            isActive: row.activeFocus
        }
    }

    Column {
        id: texts

        x: 12
        width: parent.width - 24 - (airing.visible ? airing.implicitWidth + 16 : 0)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            objectName: "programmeLine"
            width: parent.width
            text: row.line
            textFormat: Text.PlainText
            font: Theme.small
            color: Theme.inkSecondary
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    Text {
        id: airing

        objectName: "airingBadge"
        visible: row.isAiring
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Läuft jetzt")
        font: Theme.smallMedium
        color: Theme.accent
    }
}
