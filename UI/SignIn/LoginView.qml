pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Dialogs
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.SignIn

// The screen on which a source is added: a portal's credentials, a playlist's address or a
// playlist file. Everything it decides is the sign-in model's; the screen binds the form to it
// and starts its attempts. It sets no focus of its own, and Return in a field submits nothing:
// only the button signs in.
FocusScope {
    id: view

    required property LoginViewModel model
    // Offers "Abbrechen" (back to the active profile); only when a profile is already stored.
    property bool cancellable: false
    // The file chooser is open.
    property bool isChoosingFile: false

    signal cancelled

    onIsChoosingFileChanged: {
        if (view.isChoosingFile)
            chooser.open();
    }

    readonly property bool isPortal: view.model.mode === LoginViewModel.Mode.xtream
    readonly property int stateKind: view.model.stateKind

    // The password is the model's; nothing of it stays behind once the screen is gone.
    Component.onDestruction: view.model.password = ""

    ThemeBackground {}

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 2 * content.padding)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content

            readonly property real padding: 32

            width: Math.min(700, scroller.width - 2 * padding)
            x: (scroller.width - width) / 2
            y: (scroller.contentHeight - implicitHeight) / 2
            spacing: 28

            Item {
                width: parent.width
                height: 120

                Lockup {
                    anchors.centerIn: parent
                    pixelSize: 72
                }
            }

            Spinner {
                objectName: "signedInSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.stateKind === LoginViewModel.StateKind.succeeded
            }

            Column {
                id: form

                objectName: "loginForm"
                width: parent.width
                spacing: 20
                visible: view.stateKind !== LoginViewModel.StateKind.succeeded

                SegmentedControl {
                    objectName: "modeChoice"
                    anchors.horizontalCenter: parent.horizontalCenter
                    model: view.model.modeTitles
                    currentIndex: view.isPortal ? 0 : 1
                    Accessible.name: qsTr("Quelle")
                    onActivated: index => view.model.mode = index === 0 ? LoginViewModel.Mode.xtream
                                                                        : LoginViewModel.Mode.playlist
                }

                Text {
                    width: parent.width
                    text: view.isPortal ? qsTr("Mit Xtream-Zugangsdaten anmelden") : qsTr("Adresse deiner M3U-Playlist")
                    font: Theme.small
                    color: Theme.inkSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }

                BrandFieldStyle {
                    objectName: "serverField"
                    width: parent.width
                    visible: view.isPortal
                    placeholderText: qsTr("Server (z. B. %1)").arg("http://example.com:8080")
                    Accessible.name: qsTr("Server")
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                    text: view.model.server
                    onTextEdited: view.model.server = text
                }

                BrandFieldStyle {
                    objectName: "usernameField"
                    width: parent.width
                    visible: view.isPortal
                    placeholderText: qsTr("Benutzername")
                    Accessible.name: placeholderText
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: view.model.username
                    onTextEdited: view.model.username = text
                }

                BrandFieldStyle {
                    objectName: "passwordField"
                    width: parent.width
                    visible: view.isPortal
                    placeholderText: qsTr("Passwort")
                    Accessible.name: placeholderText
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: view.model.password
                    onTextEdited: view.model.password = text
                }

                BrandFieldStyle {
                    objectName: "playlistField"
                    width: parent.width
                    visible: !view.isPortal
                    placeholderText: qsTr("Playlist-Adresse (http://…)")
                    Accessible.name: placeholderText
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                    text: view.model.playlistURL
                    onTextEdited: view.model.playlistURL = text
                }

                BrandFieldStyle {
                    objectName: "nameField"
                    width: parent.width
                    visible: !view.isPortal
                    placeholderText: qsTr("Name (optional)")
                    Accessible.name: placeholderText
                    text: view.model.sourceName
                    onTextEdited: view.model.sourceName = text
                }

                Text {
                    objectName: "failureMessage"
                    width: parent.width
                    visible: view.stateKind === LoginViewModel.StateKind.failed
                    text: view.model.errorMessage
                    font: Theme.body
                    color: Theme.destructive
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }

                PrimaryButtonStyle {

                    objectName: "submitButton"
                    width: parent.width
                    // The spinner takes the title's place while an attempt runs.
                    text: view.stateKind === LoginViewModel.StateKind.loading ? "" : qsTr("Anmelden")
                    enabled: view.model.canSubmit
                    Accessible.name: qsTr("Anmelden")
                    onClicked: view.model.submit()

                    Spinner {
                        anchors.centerIn: parent
                        color: Theme.textOnForeground
                        visible: view.stateKind === LoginViewModel.StateKind.loading
                    }
                }

                PillButtonStyle {
                    objectName: "fileButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !view.isPortal && view.model.canImportFile
                    text: qsTr("M3U-Datei wählen …")
                    onClicked: view.isChoosingFile = true
                }

                PillButtonStyle {
                    objectName: "signInCancel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: view.cancellable
                    text: qsTr("Abbrechen")
                    onClicked: view.cancelled()
                }
            }
        }
    }

    FileDialog {
        id: chooser

        title: qsTr("M3U-Datei wählen …")
        fileMode: FileDialog.OpenFile
        currentFolder: view.model.chooserFolder
        // One filter for all three kinds, so that none is hidden behind the chooser's first.
        nameFilters: [qsTr("Playlist (*.m3u *.m3u8 *.txt)")]
        onAccepted: {
            view.isChoosingFile = false;
            view.model.importFile(String(chooser.selectedFile));
        }
        onRejected: view.isChoosingFile = false
    }
}
