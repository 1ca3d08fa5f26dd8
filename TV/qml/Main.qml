import QtQuick
import QtQuick.Controls.Basic
import Ondivo.Theme
import Ondivo.Shell

// The components that Loaders make here read this file's ids: with bound components, which
// would make that qualified, Qt 6.4 refuses a Loader's component, so those lines carry a qmllint
// directive instead.

ApplicationWindow {
    id: window

    // The program's root object; null when the stores could not be opened.
    required property AppShell shell
    // Set instead of the root object when building the program's objects failed.
    property string failureText: ""
    property string failureAdvice: ""
    // The splash covers the window until it is clicked or 0.7 s have passed, once per process.
    property bool showsIntro: true

    width: 1280
    height: 720
    minimumWidth: 640
    minimumHeight: 400
    visible: true
    title: "Ondivo+"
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

    // Motion follows the desktop's animation preference where its settings portal offers one.
    Binding {
        target: Theme
        property: "reduceMotion"
        value: Theme.systemReducesMotion
    }

    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: window.shell ? rootView : storeFailure
    }

    Component {
        id: rootView

        RootView {
            shell: window.shell // qmllint disable unqualified
        }
    }

    Component {
        id: storeFailure

        StoreFailureView {
            text: window.failureText // qmllint disable unqualified
            advice: window.failureAdvice // qmllint disable unqualified
        }
    }

    Loader {
        id: intro

        anchors.fill: parent
        z: 100
        active: window.showsIntro || fade.running
        sourceComponent: IntroView {
            id: splash

            onFinished: {
                // The fade runs before the flag falls, so that the splash stays until it is gone.
                fade.target = splash; // qmllint disable unqualified
                fade.start();
                window.showsIntro = false;
            }
        }
    }

    NumberAnimation {
        id: fade

        property: "opacity"
        to: 0
        duration: 400
        easing.type: Easing.OutQuad
    }
}
