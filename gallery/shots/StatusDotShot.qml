import QtQuick
import Ondivo.Theme
import Ondivo.Live

// The playlist status dot in its three states, each with its help text; the last one hovered.
ShotPage {
    title: "PlaylistStatusDot"

    Column {
        spacing: Theme.layout.spacingLarge

        Repeater {
            model: [
                { "health": LiveTVViewModel.HealthCase.unknown, "message": "" },
                { "health": LiveTVViewModel.HealthCase.ok, "message": "" },
                { "health": LiveTVViewModel.HealthCase.problem, "message": "Das Abo ist abgelaufen." }
            ]

            Row {
                id: line

                required property var modelData
                required property int index

                spacing: Theme.layout.spacingMedium

                PlaylistStatusDot {
                    id: dot

                    objectName: line.index === 2 ? "hovered" : ""
                    health: line.modelData.health
                    message: line.modelData.message
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dot.helpText
                    font: Theme.body
                    color: Theme.ink
                }
            }
        }
    }
}
