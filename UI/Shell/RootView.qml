import QtQuick
import Ondivo.Shell
import QtQuick.Controls.Basic
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.App

// The components that Loaders make here read this file's ids: with bound components, which
// would make that qualified, Qt 6.4 refuses a Loader's component from another file, so those
// lines carry a qmllint directive instead.

// The window's content: a progress indicator while the program starts, the failure with
// "Erneut versuchen", the sign-in screen, or the live profile's tabs. Starts the program when it
// first shows and shows the application model's errors as the "Fehler" alert.
FocusScope {
    id: root

    required property AppShell shell

    readonly property Screens screens: Screens {
        shell: root.shell
    }

    objectName: "rootView"
    focus: true

    Component.onCompleted: root.shell.start()

    ThemeBackground {}

    BusyIndicator {
        objectName: "launching"
        anchors.centerIn: parent
        visible: running
        running: root.shell.content === AppShell.Content.progress
    }

    Column {
        objectName: "launchFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 640)
        spacing: 24
        visible: root.shell.content === AppShell.Content.failure

        Text {
            width: parent.width
            text: root.shell.appModel.failureMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.body
            color: Theme.ink
        }

        PillButtonStyle {
            objectName: "retry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Erneut versuchen"
            focus: parent.visible
            onClicked: root.shell.retry()
        }
    }

    Loader {
        id: signIn

        objectName: "signIn"
        anchors.fill: parent
        active: root.shell.content === AppShell.Content.signIn
        focus: active
        sourceComponent: root.screens.signIn ?? signInStandIn
        // The form starts empty each time the sign-in screen comes on screen.
        onLoaded: if (root.shell.loginModel) root.shell.loginModel.reset()
    }

    Component {
        id: signInStandIn

        Item {
            objectName: "signInStandIn"

            BrandTitle {
                anchors.centerIn: parent
                text: "Anmelden"
                style: Theme.display
            }

            PillButtonStyle {
                objectName: "cancelSignIn"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Theme.layout.pagePadding
                visible: root.shell.signInCancellable // qmllint disable unqualified
                text: "Abbrechen"
                onClicked: root.shell.appModel.resumeActiveProfile() // qmllint disable unqualified
            }
        }
    }

    Loader {
        id: session

        objectName: "session"
        anchors.fill: parent
        focus: active
        active: root.shell.tabs !== null
        // Made with the tab model it shows, so that it never follows a later session's. The source
        // is forgotten on the way out: a Loader that becomes active again would otherwise first
        // remake the view with the earlier session's tab model, which is gone by then.
        onActiveChanged: {
            if (active)
                show();
            else
                session.source = "";
        }
        Component.onCompleted: if (active) show()

        function show() {
            // Made once per tab model: a second view of the same session would only replace the first.
            if ((session.item as MainTabView)?.tabs === root.shell.tabs)
                return;
            session.setSource("MainTabView.qml", { shell: root.shell, tabs: root.shell.tabs });
        }
    }

    AlertDialog {
        id: errorAlert

        objectName: "errorAlert"
        title: "Fehler"
        message: root.shell.appModel.errorMessage
        confirmText: "OK"
        onClosed: root.shell.appModel.clearError()
    }

    Connections {
        target: root.shell.appModel

        function onErrorMessageChanged() {
            if (root.shell.appModel.errorMessage.length > 0)
                errorAlert.open();
        }
    }
}
