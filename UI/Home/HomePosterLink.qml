pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// A new movie or series in its row: the portrait poster with the title under it, as one button
// that opens the title's page.
ArtworkButtonStyle {
    id: link

    property string title: ""
    property string posterURL: ""
    property BackdropState backdrop: null

    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: link.title

    Column {
        width: 120
        spacing: 6

        ArtworkFocus {
            width: 120
            height: 180
            cornerRadius: 12
            isFocused: link.activeFocus

            BackdropReporter {
                url: link.posterURL
                isFocused: link.activeFocus
                backdrop: link.backdrop
            }

            CachedImage {
                anchors.fill: parent
                url: link.posterURL
                contentMode: CachedImage.ContentMode.fill
                maxPixel: 500
                interpolation: CachedImage.Interpolation.medium
                radius: 12
                placeholder: Component {
                    Rectangle {
                        radius: 12
                        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)

                        Icon {
                            anchors.centerIn: parent
                            width: Theme.display.pixelSize
                            height: Theme.display.pixelSize
                            symbol: "film"
                            color: Theme.inkSecondary
                        }
                    }
                }
            }
        }

        Text {
            width: 120
            text: link.title
            textFormat: Text.PlainText
            font: Theme.smallMedium
            color: Theme.ink
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
