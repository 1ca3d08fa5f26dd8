pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// The portrait card of a movie or series: its poster at 120 × 180, a bar while it is partly
// watched, a badge once it counts as watched, and one or two lines of text below. It draws no
// focus of its own and handles no input; the button around it does (PosterLink). While that
// button has focus, the poster is the page's backdrop.
Item {
    id: card

    property string title: ""
    // Undefined for no second line; an empty text still takes its line.
    property var subtitle: undefined
    property string posterURL: ""
    property real fraction: 0
    property bool isWatched: false
    // Set by the button that holds the card.
    property bool isFocused: false
    property BackdropState backdrop: null

    readonly property bool hasSubtitle: subtitle !== undefined && subtitle !== null

    readonly property bool hasTitle: title.length > 0

    implicitWidth: 120
    // From the card's own texts, never from its lines' `visible`: that is false in a card that is
    // itself hidden, such as one that only measures the height of a row.
    implicitHeight: hasSubtitle ? subtitleLine.y + subtitleLine.height
                                : (hasTitle ? titleLine.y + titleLine.height : 180)

    // A grid makes dozens of cards at once when a category is chosen: the card's pieces sit side
    // by side, with no wrapper or column between them. Bar and badge are plain hidden items: made
    // only when needed through a loader, they cost a grid more to make than they save.
    CachedImage {
        id: image

        objectName: "posterImage"
        width: 120
        height: 180
        url: card.posterURL
        contentMode: CachedImage.ContentMode.fill
        maxPixel: 500
        radius: 12
        placeholder: Component {
            Rectangle {
                objectName: "posterPlaceholder"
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

    Rectangle {
        objectName: "posterProgress"
        visible: card.fraction > 0 && card.fraction < 1
        x: 8
        y: 180 - 8 - 4
        width: 120 - 16
        height: 4
        radius: 2
        color: Qt.rgba(0, 0, 0, 0.45)

        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, card.fraction))
            height: parent.height
            radius: parent.radius
            color: Theme.orange
        }
    }

    Icon {
        objectName: "posterWatched"
        visible: card.isWatched
        x: 120 - 8 - 22
        y: 8
        width: 22
        height: 22
        symbol: "checkmark.circle.fill"
        color: Theme.accent
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Gesehen")
    }

    BackdropReporter {
        url: card.posterURL
        isFocused: card.isFocused
        backdrop: card.backdrop
    }

    Text {
        id: titleLine

        objectName: "posterTitle"
        y: 180 + 6
        width: 120
        visible: card.hasTitle
        text: card.title
        textFormat: Text.PlainText
        font: Theme.smallMedium
        color: Theme.ink
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Text {
        id: subtitleLine

        objectName: "posterSubtitle"
        y: card.hasTitle ? titleLine.y + titleLine.height + 6 : 180 + 6
        width: 120
        visible: card.hasSubtitle
        text: card.hasSubtitle ? card.subtitle : ""
        textFormat: Text.PlainText
        font: Theme.small
        color: Theme.inkSecondary
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
