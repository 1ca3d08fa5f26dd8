pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme

ShotPage {
    id: shot

    title: "Textstile"

    readonly property var styles: [
        { name: "display 34", font: Theme.display },
        { name: "title1 28", font: Theme.title1 },
        { name: "title2 22", font: Theme.title2 },
        { name: "headline 17", font: Theme.headline },
        { name: "body 17", font: Theme.body },
        { name: "bodyMedium 17", font: Theme.bodyMedium },
        { name: "small 15", font: Theme.small },
        { name: "smallMedium 15", font: Theme.smallMedium },
        { name: "micro 12", font: Theme.micro }
    ]

    Column {
        spacing: Theme.layout.spacingMedium

        Repeater {
            model: shot.styles

            Row {
                id: line

                required property var modelData

                spacing: Theme.layout.spacingLarge

                Text {
                    width: 180
                    anchors.baseline: sample.baseline
                    text: line.modelData.name
                    font: Theme.micro
                    color: Theme.inkSecondary
                }

                Text {
                    id: sample

                    text: "Tagesschau um 20:00 – Grösse 0123456789"
                    font: line.modelData.font
                    color: Theme.ink
                }
            }
        }

        Item {
            width: 1
            height: Theme.layout.spacingLarge
        }

        Eyebrow {
            text: "Eyebrow über einer Überschrift"
        }

        BrandTitle {
            text: "Live-TV"
            style: Theme.display
        }
    }
}
