pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared

// One episode on the series page: its number, title, plot and running time, a bar while it is
// partly watched, and the "Gesehen" badge once it counts as watched. Activating it plays the
// episode; its menu (right click, the Menu key, Shift+F10) marks it watched or not watched.
T.AbstractButton {
    id: row

    property string episodeID: ""
    property int episodeNumber: 0
    property string episodeTitle: ""
    property string plot: ""
    property string runningTime: ""
    property real fraction: 0
    property bool isWatched: false

    signal play(string episodeID)
    signal toggleWatched(string episodeID)

    implicitHeight: Math.max(44, texts.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.ClickFocus
    scale: row.down ? 0.99 : 1
    onClicked: row.play(row.episodeID)

    Accessible.role: Accessible.Button
    Accessible.name: row.episodeTitle

    Keys.onReturnPressed: row.play(row.episodeID)
    Keys.onEnterPressed: row.play(row.episodeID)
    Keys.onMenuPressed: menu.openBelow(row)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            menu.openBelow(row);
            event.accepted = true;
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => menu.openAt(row, eventPoint.position.x, eventPoint.position.y)
    }

    ContextMenu {
        id: menu

        objectName: "episodeMenu"

        ContextMenuItem {
            objectName: "watchedEntry"
            text: row.isWatched ? qsTr("Als nicht gesehen markieren") : qsTr("Als gesehen markieren")
            onTriggered: row.toggleWatched(row.episodeID)
        }
    }

    background: Rectangle {
        radius: 8
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, row.hovered || row.activeFocus ? 0.12 : 0.08)

        FocusLift {
            anchors.fill: parent
            radius: 8
            isActive: row.activeFocus
        }
    }

    Text {
        id: number

        x: 12
        width: 44
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: String(row.episodeNumber)
        font: Theme.micro
        color: Theme.inkSecondary
    }

    Column {
        id: texts

        x: number.x + number.width + 16
        width: parent.width - x - 12 - (row.isWatched ? badge.width + 16 : 0)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            width: parent.width
            text: row.episodeTitle
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            width: parent.width
            visible: row.plot.length > 0
            text: row.plot
            textFormat: Text.PlainText
            font: Theme.small
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Text {
            visible: row.runningTime.length > 0
            text: row.runningTime
            font: Theme.small
            color: Theme.inkSecondary
        }

        Rectangle {
            objectName: "episodeProgress"
            visible: row.fraction > 0 && row.fraction < 1
            width: parent.width
            height: 4
            radius: 2
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.15)

            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, row.fraction))
                height: parent.height
                radius: parent.radius
                color: Theme.orange
            }
        }
    }

    Icon {
        id: badge

        objectName: "episodeWatched"
        visible: row.isWatched
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        symbol: "checkmark.circle.fill"
        color: Theme.accent
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Gesehen")
    }
}
