pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// A channel's wide artwork at the size its caller gives it: the logo on a dark gradient, or the
// channel's initials while there is no logo, a thin band with the progress of the programme on
// air, a hairline edge, and the focus look of ArtworkFocus.
ArtworkFocus {
    id: channelArtwork

    // Empty for none.
    property string logoURL: ""
    // The name to show (the user's own name when set): the initials and the focus caption.
    property string name: ""
    // The elapsed share of the programme on air; the band shows only above 0.
    property real progress: -1
    property bool showsNameOnFocus: false

    caption: showsNameOnFocus ? name : ""

    ChannelTileText {
        id: tileText

        name: channelArtwork.name
    }

    Rectangle {
        anchors.fill: parent
        radius: channelArtwork.cornerRadius
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.rgba(42 / 255, 44 / 255, 44 / 255, 1)
            }
            GradientStop {
                position: 1
                color: Qt.rgba(26 / 255, 27 / 255, 29 / 255, 1)
            }
        }
    }

    CachedImage {
        id: logo

        objectName: "logo"
        anchors.fill: parent
        anchors.leftMargin: parent.width * 0.14
        anchors.rightMargin: parent.width * 0.14
        anchors.topMargin: parent.height * 0.16
        anchors.bottomMargin: parent.height * 0.16
        url: channelArtwork.logoURL
        maxPixel: 400
        interpolation: CachedImage.Interpolation.high
        placeholder: Component {
            Item {
                id: initialsBox

                // The initials as large as fit: a third of the artwork's height, down to a sixth.
                readonly property int pixelSize: tileText.fittingPixelSize(tileText.initials, Theme.fontFamily,
                    Font.Medium, Math.max(1, Math.round(channelArtwork.height * 0.34)),
                    Math.max(1, Math.round(channelArtwork.height * 0.17)), initialsBox.width, initialsBox.height)

                // A soft copy beneath stands in for the text's shadow.
                Text {
                    x: 0
                    y: 2
                    width: parent.width
                    height: parent.height
                    text: initials.text
                    font: initials.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    color: Qt.rgba(0, 0, 0, 0.35)
                }

                Text {
                    id: initials

                    objectName: "initials"
                    anchors.fill: parent
                    text: tileText.initials
                    font.family: Theme.fontFamily
                    font.weight: Font.Medium
                    font.pixelSize: initialsBox.pixelSize
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    color: Qt.rgba(253 / 255, 253 / 255, 252 / 255, 0.9)
                }
            }
        }
    }

    // The band's corners follow the artwork's: each bar is a rounded rectangle as tall as two
    // corner radii, of which only the bottom 4 points show.
    Item {
        objectName: "progressBand"
        visible: channelArtwork.progress > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 4
        clip: true

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 2 * channelArtwork.cornerRadius + 4
            radius: channelArtwork.cornerRadius
            color: Qt.rgba(1, 1, 1, 0.18)
        }

        Item {
            objectName: "progressFill"
            height: parent.height
            width: Math.min(channelArtwork.progress, 1) * parent.width
            clip: true

            Rectangle {
                anchors.bottom: parent.bottom
                width: channelArtwork.width
                height: 2 * channelArtwork.cornerRadius + 4
                radius: channelArtwork.cornerRadius
                color: Theme.orange
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: channelArtwork.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
}
