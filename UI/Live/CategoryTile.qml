import QtQuick
import QtQuick.Shapes
import Ondivo.Theme
import Ondivo.Live

// The look of a group tile: a dark card with a soft diagonal gradient, the group's symbol large
// and faint in the top-right corner, and at the bottom left the group's shown name over its
// channel count. A locked group shows the closed lock whatever its name.
Item {
    id: tile

    // The provider's name, which picks the symbol, and the name to show (the user's own).
    required property string groupName
    required property string title
    required property var channelCount
    property bool isLocked: false
    readonly property alias symbol: texts.symbol
    readonly property alias countText: texts.countText
    readonly property color lettering: Qt.rgba(253 / 255, 253 / 255, 252 / 255, 1)

    width: 170
    height: 100
    Accessible.role: Accessible.Button
    Accessible.name: tile.title + ", " + texts.countText

    CategoryTileText {
        id: texts

        groupName: tile.groupName
        channelCount: Number(tile.channelCount)
        isLocked: tile.isLocked
    }

    Shape {
        anchors.fill: parent

        ShapePath {
            readonly property real r: 12

            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: tile.width
                y2: tile.height

                GradientStop {
                    position: 0
                    color: Qt.rgba(42 / 255, 44 / 255, 44 / 255, 1)
                }

                GradientStop {
                    position: 1
                    color: Qt.rgba(26 / 255, 27 / 255, 29 / 255, 1)
                }
            }
            startX: r
            startY: 0

            PathLine {
                x: tile.width - 12
                y: 0
            }

            PathArc {
                x: tile.width
                y: 12
                radiusX: 12
                radiusY: 12
            }

            PathLine {
                x: tile.width
                y: tile.height - 12
            }

            PathArc {
                x: tile.width - 12
                y: tile.height
                radiusX: 12
                radiusY: 12
            }

            PathLine {
                x: 12
                y: tile.height
            }

            PathArc {
                x: 0
                y: tile.height - 12
                radiusX: 12
                radiusY: 12
            }

            PathLine {
                x: 0
                y: 12
            }

            PathArc {
                x: 12
                y: 0
                radiusX: 12
                radiusY: 12
            }
        }
    }

    // A symbol set at 45 points draws a glyph of about 32 points; the box is the glyph's, so that
    // a name on one line stays below it.
    Icon {
        id: symbolGlyph

        objectName: "categorySymbol"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: 32
        height: 32
        symbol: texts.symbol
        color: tile.lettering
        opacity: 0.14
    }

    // The name's width on one line, to know whether it takes two.
    TextMetrics {
        id: titleMetrics

        font: Theme.headline
        text: tile.title
    }

    Column {
        id: textBlock

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 2

        // A name on two lines reaches up beside the symbol: both lines then end before it. One
        // line stays below the symbol and takes the whole width.
        Text {
            objectName: "categoryName"
            width: titleMetrics.advanceWidth > textBlock.width
                   ? symbolGlyph.x - textBlock.x - 8 : textBlock.width
            text: tile.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: tile.lettering
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Text {
            objectName: "categoryCount"
            width: parent.width
            text: texts.countText
            textFormat: Text.PlainText
            font: Theme.small
            color: tile.lettering
            opacity: 0.85
        }
    }
}
