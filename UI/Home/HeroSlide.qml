pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

// One large slide of the start page's hero: a poster filling the slide, or a channel logo framed
// in the top trailing corner over a soft wash of itself; both fade into the page at the bottom
// and behind the text. The text column stands at the bottom leading corner: eyebrow, title with
// the accent full stop, subtitle, detail, progress and the two buttons. The slide fills what its
// carousel gives it and keeps no state.
FocusScope {
    id: slide

    property string imageURL: ""
    property bool isLogo: false
    property string eyebrow: ""
    property string title: ""
    // A present subtitle is placed even when it is empty.
    property bool hasSubtitle: false
    property string subtitle: ""
    property string detail: ""
    property real fraction: 0
    property string actionTitle: ""
    property string secondaryIcon: ""
    property string secondaryLabel: ""
    property real margin: 60
    // How far the framed logo keeps from the trailing edge: the carousel widens it, so that the
    // logo stays clear of its button to the next slide.
    property real logoInset: margin + 40
    property BackdropState backdrop: null

    readonly property alias actionButton: primary
    readonly property alias secondaryButton: secondaryButton

    signal action
    signal secondary

    clip: true

    function escaped(plain: string): string {
        return plain.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
    }

    BackdropReporter {
        url: slide.imageURL
        isFocused: slide.activeFocus
        backdrop: slide.backdrop
    }

    // The artwork, back to front. The wash reaches past the slide on every side (the slide clips
    // it): a logo's transparent margin and rounded corners, blown up, would otherwise fade the
    // wash into bands of the page colour along the edges.
    CachedImage {
        objectName: "heroWash"
        anchors.fill: parent
        anchors.margins: -0.15 * Math.max(slide.width, slide.height)
        visible: slide.isLogo
        opacity: 0.6
        url: slide.isLogo ? slide.imageURL : ""
        contentMode: CachedImage.ContentMode.fill
        maxPixel: 48
        interpolation: CachedImage.Interpolation.high
        placeholder: Component {
            Rectangle {
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06)
            }
        }
    }

    Item {
        id: logoFrame

        objectName: "heroLogo"
        readonly property real fitScale: logo.hasImage
            ? Math.min(360 / logo.imageSize.width, 200 / logo.imageSize.height) : 1
        visible: slide.isLogo
        width: logo.hasImage ? Math.round(logo.imageSize.width * fitScale) : 360
        height: logo.hasImage ? Math.round(logo.imageSize.height * fitScale) : 200
        anchors.top: parent.top
        anchors.topMargin: 90
        anchors.right: parent.right
        anchors.rightMargin: slide.logoInset

        // No box shadow: a logo's transparent margin would show it as a darker box around the
        // logo, and a shadow that follows the logo's own outline takes a layer per slide.
        CachedImage {
            id: logo

            anchors.fill: parent
            url: slide.isLogo ? slide.imageURL : ""
            contentMode: CachedImage.ContentMode.fit
            maxPixel: 600
            interpolation: CachedImage.Interpolation.medium
            radius: 12
        }
    }

    CachedImage {
        objectName: "heroPicture"
        anchors.fill: parent
        visible: !slide.isLogo
        url: slide.isLogo ? "" : slide.imageURL
        contentMode: CachedImage.ContentMode.fill
        maxPixel: 800
        interpolation: CachedImage.Interpolation.medium
        placeholder: Component {
            Rectangle {
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0.35
                color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0)
            }
            GradientStop {
                position: 1
                color: Theme.canvas
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.9)
            }
            GradientStop {
                position: 0.7
                color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0)
            }
        }
    }

    Column {
        id: text

        x: slide.margin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 64
        width: Math.min(680, slide.width - 2 * slide.margin)
        spacing: 14

        Eyebrow {
            objectName: "heroEyebrow"
            text: slide.eyebrow
        }

        // Shrinks to no less than 60 % of the display size before two lines are cut.
        Text {
            objectName: "heroTitle"
            width: parent.width
            font: Theme.display
            color: Theme.ink
            textFormat: Text.StyledText
            text: slide.escaped(slide.title) + "<font color=\"" + Theme.accent + "\">.</font>"
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            fontSizeMode: Text.Fit
            minimumPixelSize: Math.round(Theme.display.pixelSize * 0.6)
        }

        Text {
            objectName: "heroSubtitle"
            visible: slide.hasSubtitle
            width: parent.width
            text: slide.subtitle
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            opacity: 0.85
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            objectName: "heroDetail"
            visible: slide.detail.length > 0
            width: parent.width
            text: slide.detail
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.inkSecondary
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        ProgressCapsule {
            objectName: "heroProgress"
            visible: slide.fraction > 0 && slide.fraction < 1
            width: Math.min(320, parent.width)
            fraction: slide.fraction
            trackColor: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.18)
        }

        Item {
            width: buttons.width
            height: buttons.height + 8

            Row {
                id: buttons

                y: 8
                spacing: 14

                SymbolPillButton {
                    id: primary

                    objectName: "heroAction"
                    focus: true
                    isProminent: true
                    text: slide.actionTitle
                    symbol: "play.fill"
                    KeyNavigation.right: secondaryButton
                    onClicked: slide.action()
                }

                SymbolPillButton {
                    id: secondaryButton

                    objectName: "heroSecondary"
                    text: slide.secondaryLabel
                    symbol: slide.secondaryIcon
                    KeyNavigation.left: primary
                    onClicked: slide.secondary()
                }
            }
        }
    }
}
