pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// A title to continue in the "Weiterschauen" row: a wide picture with the title and the progress
// laid over its darkened bottom, the subtitle below. The page wraps it in its own button and
// hands it that button's focus.
Column {
    id: card

    property string imageURL: ""
    property string title: ""
    property string subtitle: ""
    property real fraction: 0
    property string placeholderSymbol: "film"
    property bool isFocused: false
    property BackdropState backdrop: null

    width: 260
    spacing: 10

    ArtworkFocus {
        id: picture

        objectName: "wideCardPicture"
        width: 260
        height: 146
        cornerRadius: 12
        isFocused: card.isFocused

        BackdropReporter {
            url: card.imageURL
            isFocused: card.isFocused
            backdrop: card.backdrop
        }

        CachedImage {
            anchors.fill: parent
            url: card.imageURL
            contentMode: CachedImage.ContentMode.fill
            maxPixel: 600
            interpolation: CachedImage.Interpolation.medium
            radius: 12
            placeholder: Component {
                Rectangle {
                    radius: 12
                    color: Theme.fieldFill

                    Icon {
                        anchors.centerIn: parent
                        width: Theme.display.pixelSize
                        height: Theme.display.pixelSize
                        symbol: card.placeholderSymbol
                        color: Theme.inkSecondary
                    }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            gradient: Gradient {
                GradientStop {
                    position: 0.45
                    color: Qt.rgba(0, 0, 0, 0)
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(0, 0, 0, 0.75)
                }
            }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 14
            spacing: 10

            Text {
                objectName: "wideCardTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            ProgressCapsule {
                objectName: "wideCardProgress"
                visible: card.fraction > 0 && card.fraction < 1
                width: parent.width
                fraction: card.fraction
            }
        }
    }

    Text {
        objectName: "wideCardSubtitle"
        visible: card.subtitle.length > 0
        width: parent.width
        text: card.subtitle
        textFormat: Text.PlainText
        font: Theme.small
        color: Theme.inkSecondary
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
