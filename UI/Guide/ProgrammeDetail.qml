pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared

// The sheet of one programme of the guide: title, channel and times, subtitle and description,
// and the ways to watch it. It never plays anything itself: a choice is reported and the grid
// starts it once the sheet has closed.
Sheet {
    id: sheet

    // From GuideViewModel.programmeDetail(): title, subtitle, description, timeLine, airs and
    // canCatchUp.
    property var info: ({})

    // The most the sheet may take; it is only as tall as what it shows, and a long description
    // scrolls inside it.
    property real maximumHeight: 520

    signal watchNow
    signal catchUp

    padding: 32
    // A popup sizes itself by its content only when told to.
    contentHeight: body.implicitHeight
    height: Math.min(sheet.implicitHeight, sheet.maximumHeight)
    // The focus starts on the main action: watching, else the recording, else closing.
    onOpened: (watchButton.visible ? watchButton : catchUpButton.visible ? catchUpButton : closeButton).forceActiveFocus(
                  Qt.TabFocusReason)

    ColumnLayout {
        id: body

        anchors.fill: parent
        spacing: 14

        Text {
            objectName: "detailTitle"
            Layout.fillWidth: true
            text: sheet.info.title ?? ""
            font: Theme.title2
            color: Theme.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Text {
            objectName: "detailTimeLine"
            Layout.fillWidth: true
            text: sheet.info.timeLine ?? ""
            font: Theme.body
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Text {
            objectName: "detailSubtitle"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.info.subtitle ?? ""
            font: Theme.headline
            color: Theme.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Flickable {
            id: descriptionScroller

            objectName: "detailDescription"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: description.implicitHeight
            visible: description.text.length > 0
            contentWidth: width
            contentHeight: description.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Text {
                id: description

                width: descriptionScroller.width
                text: sheet.info.description ?? ""
                font: Theme.body
                color: Theme.ink
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }

        RowLayout {
            spacing: Theme.layout.spacingSmall

            PillButtonStyle {
                id: watchButton

                objectName: "watchNowButton"
                visible: sheet.info.airs ?? false
                isProminent: true
                text: qsTr("Jetzt ansehen")
                onClicked: sheet.watchNow()
            }

            PillButtonStyle {
                id: catchUpButton

                objectName: "catchUpButton"
                visible: sheet.info.canCatchUp ?? false
                // The main action of a programme that is over.
                isProminent: !watchButton.visible
                text: (sheet.info.airs ?? false) ? qsTr("Von Anfang ansehen") : qsTr("Aufnahme ansehen")
                onClicked: sheet.catchUp()
            }

            PillButtonStyle {
                id: closeButton

                objectName: "closeButton"
                text: qsTr("Schliessen")
                onClicked: sheet.close()
            }
        }
    }
}
