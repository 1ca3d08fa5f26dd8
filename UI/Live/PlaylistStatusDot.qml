import QtQuick
import Ondivo.Theme
import Ondivo.Live

// The health of the source in the toolbar: a dot, gray while it is being checked, green while
// the source answers, red with the problem in its help text. Hovering shows the help text; it is
// also what assistive technology reads, as one element.
Item {
    id: dot

    // A LiveTVViewModel.HealthCase value.
    property int health: LiveTVViewModel.HealthCase.unknown
    property string message: ""
    readonly property alias helpText: status.helpText

    implicitWidth: 10 + 2 * 6
    implicitHeight: Theme.layout.minimumControlHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: status.helpText

    PlaylistStatusText {
        id: status

        health: dot.health
        message: dot.message
    }

    Rectangle {
        objectName: "statusCircle"
        anchors.centerIn: parent
        width: 10
        height: 10
        radius: 5
        color: dot.health === LiveTVViewModel.HealthCase.ok ? Theme.positive
             : dot.health === LiveTVViewModel.HealthCase.problem ? Theme.negative : Theme.neutral
    }

    HoverHandler {
        id: hover
    }

    function bubbleX(bubbleWidth: real): real {
        const centred = (dot.width - bubbleWidth) / 2;
        const window = dot.Window.window;
        if (!window)
            return centred;
        const left = dot.mapToItem(null, 0, 0).x;
        const margin = Theme.layout.spacingSmall;
        return Math.max(margin - left, Math.min(centred, window.width - margin - left - bubbleWidth));
    }

    Rectangle {
        objectName: "helpBubble"
        readonly property bool shown: hover.hovered && shownAfterDelay.value

        visible: shown
        z: 10
        anchors.top: parent.bottom
        // Centred under the dot, but kept inside the window.
        x: shown ? dot.bubbleX(width) : 0
        width: helpLabel.implicitWidth + 2 * Theme.layout.spacingSmall
        height: helpLabel.implicitHeight + Theme.layout.spacingSmall
        radius: Theme.layout.fieldCornerRadius
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)

        Text {
            id: helpLabel

            anchors.centerIn: parent
            text: status.helpText
            textFormat: Text.PlainText
            font: Theme.small
            color: Theme.ink
        }
    }

    // The help appears after the pointer rested a moment, as help texts do.
    QtObject {
        id: shownAfterDelay

        property bool value: false
    }

    Timer {
        interval: 600
        running: hover.hovered
        onTriggered: shownAfterDelay.value = true
    }

    Connections {
        target: hover

        function onHoveredChanged() {
            if (!hover.hovered)
                shownAfterDelay.value = false;
        }
    }
}
