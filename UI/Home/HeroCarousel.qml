pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Home

// The hero: one large slide at a time, with page dots and a button to the next slide once there
// are two or more. Nothing advances by itself. The page model holds the stored index and clamps
// its use, so a list that shrinks shows its last slide and the next click goes on from there.
FocusScope {
    id: carousel

    required property HomePageModel model
    property real margin: 60
    property BackdropState backdrop: null

    readonly property int count: carousel.model.heroSlides.count
    readonly property int current: carousel.model.currentFeaturedIndex

    implicitHeight: 420

    function currentSlide(): HeroSlide {
        return slides.itemAt(carousel.current) as HeroSlide;
    }

    // A slide that comes in while the carousel holds focus takes it.
    onCurrentChanged: {
        const slide = carousel.currentSlide();
        if (slide && carousel.activeFocus)
            slide.actionButton.forceActiveFocus(Qt.TabFocusReason);
    }

    Keys.onRightPressed: event => {
        if (next.visible && !next.activeFocus) {
            next.forceActiveFocus(Qt.TabFocusReason);
            return;
        }
        event.accepted = false;
    }
    Keys.onLeftPressed: event => {
        const slide = carousel.currentSlide();
        if (next.activeFocus && slide) {
            slide.secondaryButton.forceActiveFocus(Qt.BacktabFocusReason);
            return;
        }
        event.accepted = false;
    }

    Repeater {
        id: slides

        model: carousel.model.heroSlides
        delegate: HeroSlide {
            required property int index
            required property string rowID
            required property string image
            required title
            required subtitle
            required fraction
            required isLogo
            required eyebrow
            required hasSubtitle
            required detail
            required actionTitle
            required secondaryIcon
            required secondaryLabel

            readonly property bool isCurrent: index === carousel.current

            objectName: "heroSlide" + index
            width: carousel.width
            height: carousel.height
            imageURL: image
            margin: carousel.margin
            logoInset: carousel.margin + next.implicitWidth + 24
            backdrop: carousel.backdrop
            focus: isCurrent
            enabled: isCurrent
            opacity: isCurrent ? 1 : 0
            visible: opacity > 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation {
                    duration: Theme.motion.duration(Theme.motion.standard)
                    easing.type: Easing.InOutQuad
                }
            }

            onAction: carousel.model.runHeroAction(rowID)
            onSecondary: carousel.model.runHeroSecondary(rowID)
        }
    }

    Item {
        id: dots

        objectName: "heroDots"
        visible: carousel.count >= 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: dotRow.width + 20
        height: dotRow.height + 20
        Accessible.ignored: true

        GlassBackground {
            radius: 12
        }

        Row {
            id: dotRow

            anchors.centerIn: parent
            spacing: 8

            Repeater {
                model: carousel.count
                delegate: Rectangle {
                    required property int index
                    readonly property bool isCurrent: index === carousel.current

                    objectName: "heroDot" + index
                    width: isCurrent ? 22 : 8
                    height: 8
                    radius: 4
                    color: Theme.ink
                    opacity: isCurrent ? 1 : 0.3

                    Behavior on width {
                        enabled: !Theme.reduceMotion
                        NumberAnimation {
                            duration: 500
                            easing.type: Easing.OutCubic
                        }
                    }
                }
            }
        }
    }

    SymbolPillButton {
        id: next

        objectName: "nextSlide"
        visible: carousel.count >= 2
        anchors.right: parent.right
        anchors.rightMargin: carousel.margin
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.right"
        Accessible.name: "Nächstes Titelbild"
        onClicked: carousel.model.advanceFeatured(1)
    }
}
