pragma ComponentBehavior: Bound

import QtQuick.Controls.Basic

ApplicationWindow {
    id: window

    width: 1280
    height: 720
    visible: true
    title: "Ondivo"
    color: Theme.canvas
    font: Theme.body

    // The Basic style draws from the palette; these roles make its controls dark as well.
    palette.window: Theme.canvas
    palette.windowText: Theme.ink
    palette.base: Theme.fieldFill
    palette.text: Theme.ink
    palette.placeholderText: Theme.inkSecondary
    palette.button: Theme.surface
    palette.buttonText: Theme.ink
    palette.highlight: Theme.foreground
    palette.highlightedText: Theme.textOnForeground

    Label {
        anchors.centerIn: parent
        text: "Ondivo"
        color: Theme.ink
        font: Theme.display
    }
}
