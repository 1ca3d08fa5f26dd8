pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared

// A channel of "Jetzt im TV" as one wide button: its logo, its shown name over what runs now
// with the programme's progress (or "Keine Sendungsdaten"), and when known what follows and at
// what time. The progress is read from the shared "now" each time it moves.
T.AbstractButton {
    id: row

    property string channelID: ""
    property string name: ""
    property string logoURL: ""
    property bool hasProgramme: false
    property string programmeTitle: ""
    // Seconds since 1970 in display time.
    property real programmeStart: 0
    property real programmeStop: 0
    property bool hasNext: false
    property string nextTitle: ""
    property string nextTime: ""
    property real now: 0
    property ContextMenu menu: null
    property BackdropState backdrop: null

    readonly property real progress: {
        const duration = row.programmeStop - row.programmeStart;
        if (!(duration > 0))
            return 0;
        const share = (row.now - row.programmeStart) / duration;
        return share > 1 ? 1 : (share > 0 ? share : 0);
    }

    implicitHeight: content.implicitHeight + 24
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: row.name

    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    Keys.onMenuPressed: row.openMenuBelow()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            row.openMenuBelow();
            event.accepted = true;
        }
    }

    function openMenuBelow() {
        if (row.menu)
            row.menu.openBelow(row);
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            if (row.menu)
                row.menu.openAt(row, eventPoint.position.x, eventPoint.position.y);
        }
    }

    background: Rectangle {
        radius: 12
        color: Theme.surface

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.ink
            opacity: row.hovered ? 0.05 : 0
        }

        FocusLift {
            anchors.fill: parent
            radius: parent.radius
            isActive: row.visualFocus
        }
    }

    Row {
        id: content

        x: 12
        y: 12
        width: row.width - 24
        spacing: 16

        Item {
            width: 72
            height: 48
            anchors.verticalCenter: parent.verticalCenter

            BackdropReporter {
                url: row.logoURL
                isFocused: row.activeFocus
                backdrop: row.backdrop
            }

            CachedImage {
                objectName: "nowRowLogo"
                anchors.fill: parent
                url: row.logoURL
                contentMode: CachedImage.ContentMode.fit
                maxPixel: 200
                interpolation: CachedImage.Interpolation.medium
                placeholder: Component {
                    Item {
                        Icon {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            symbol: "tv"
                            color: Theme.inkSecondary
                        }
                    }
                }
            }
        }

        Column {
            width: content.width - 72 - content.spacing - (nextColumn.visible ? nextColumn.width + content.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                objectName: "nowRowName"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                font: Theme.small
                color: Theme.inkSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Text {
                objectName: "nowRowTitle"
                visible: row.hasProgramme
                width: parent.width
                text: row.programmeTitle
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.ink
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            ProgressCapsule {
                objectName: "nowRowProgress"
                visible: row.hasProgramme
                width: parent.width
                fraction: row.progress
                trackColor: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.15)
            }

            Text {
                objectName: "nowRowNoData"
                visible: !row.hasProgramme
                text: "Keine Sendungsdaten"
                font: Theme.body
                color: Theme.inkSecondary
            }
        }

        Column {
            id: nextColumn

            objectName: "nowRowNext"
            visible: row.hasNext
            // One width in every row, so that the progress bars and the times line up down the list.
            width: 220
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                id: nextTime

                width: parent.width
                text: row.nextTime
                textFormat: Text.PlainText
                font: Theme.small
                color: Theme.inkSecondary
            }

            Text {
                id: nextTitle

                width: parent.width
                text: row.nextTitle
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.ink
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
