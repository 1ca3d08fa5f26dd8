pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Ondivo.Theme

ApplicationWindow {
    id: window

    width: 1280
    height: 720
    visible: true
    title: "Ondivo"
    color: Theme.canvas
    font: Theme.body

    // The Basic style draws from the palette; these roles give its controls the theme's colours.
    palette.window: Theme.canvas
    palette.windowText: Theme.ink
    palette.base: Theme.fieldFill
    palette.text: Theme.ink
    palette.placeholderText: Theme.inkSecondary
    palette.button: Theme.surface
    palette.buttonText: Theme.ink
    palette.highlight: Theme.foreground
    palette.highlightedText: Theme.textOnForeground

    // The program's application model; absent when the stores could not be opened.
    property QtObject appModel: null
    // Set instead of the model when building the program's objects failed.
    property string failureText: ""

    ThemeBackground {}

    Label {
        anchors.centerIn: parent
        visible: window.failureText.length === 0
        text: "Ondivo"
        color: Theme.ink
        font: Theme.display
    }

    Label {
        anchors.fill: parent
        anchors.margins: 40
        visible: window.failureText.length > 0
        text: window.failureText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.ink
    }
}
