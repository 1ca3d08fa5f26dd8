import QtQuick
import QtQuick.Layouts
import QtQuick.Dialogs
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.App
import Ondivo.Settings

// Not bound: the stack makes the pages from their files, which Qt 6.4 refuses for bound
// components of another file.

// The settings of the signed-in profile: a navigation stack whose first page is the hub of ten
// tiles, a bar with the current page's title and the way back, and everything that outlives a
// page: the confirmations for clearing the local data and removing a source, the file dialogs of
// the backup and the alerts. The runs behind them and their messages belong to the session's
// SettingsFlow, so they survive the sheet; what is only asked here starts afresh each time.
FocusScope {
    id: view

    required property SettingsModel settings
    required property ProfileSession session
    required property AppModel appModel
    required property BackupService backup
    readonly property SettingsFlow flow: view.session.settingsFlow

    // The source whose removal awaits confirmation; empty while none does.
    property string removalID: ""
    property string removalName: ""
    property bool confirmsClearing: false
    readonly property alias stack: stack

    objectName: "settingsView"

    SettingsHubTiles {
        id: hubTiles
    }

    BackupFiles {
        id: backupFiles
    }

    function pageProperties(): var {
        return {
            "settings": view.settings,
            "session": view.session,
            "appModel": view.appModel,
            "isClearing": view.flow.isClearing
        };
    }

    function openTile(tile: var) {
        const page = stack.push(Qt.resolvedUrl(tile.page), view.pageProperties());
        if (!page)
            return;
        page.isClearing = Qt.binding(() => view.flow.isClearing);
        page.removeProfileRequested.connect(view.askRemoval);
        page.clearCacheRequested.connect(() => view.confirmsClearing = true);
        if (page.exportRequested)
            page.exportRequested.connect(view.chooseExportFile);
        if (page.importRequested)
            page.importRequested.connect(view.chooseImportFile);
        page.forceActiveFocus(Qt.TabFocusReason);
    }

    function goBack() {
        if (stack.depth < 2)
            return;
        stack.pop();
        if (stack.currentItem)
            stack.currentItem.forceActiveFocus(Qt.BacktabFocusReason);
    }

    function askRemoval(profileID: string, profileName: string) {
        view.removalName = profileName;
        view.removalID = profileID;
    }

    function chooseExportFile() {
        exportDialog.selectedFile = backupFiles.proposedFile;
        exportDialog.open();
    }

    function chooseImportFile() {
        importDialog.open();
    }

    // A popup follows its state: open while it holds, closed otherwise.
    function follow(popup: T.Popup, shown: bool) {
        if (shown && !popup.visible)
            popup.open();
        else if (!shown && popup.visible)
            popup.close();
    }

    function followAll() {
        view.follow(clearDialog, view.confirmsClearing);
        view.follow(removalDialog, view.removalID.length > 0);
        view.follow(settingsAlert, view.settings.errorMessage.length > 0);
        view.follow(clearAlert, view.flow.clearError.length > 0);
        view.follow(backupAlert, view.flow.backupMessage.length > 0);
    }

    Component.onCompleted: {
        const hub = stack.push(Qt.resolvedUrl("SettingsHub.qml"), {
            "tiles": hubTiles.tiles,
            "minimum": 300,
            "gap": 12
        });
        hub.tileActivated.connect(view.openTile);
        // A message of a run that ended while the sheet was closed is shown now.
        view.followAll();
    }

    onConfirmsClearingChanged: view.followAll()
    onRemovalIDChanged: view.followAll()

    Connections {
        target: view.settings

        function onErrorMessageChanged() {
            view.followAll();
        }
    }

    Connections {
        target: view.flow

        function onClearErrorChanged() {
            view.followAll();
        }
        function onBackupMessageChanged() {
            view.followAll();
        }
    }

    Keys.onEscapePressed: event => {
        event.accepted = stack.depth > 1;
        view.goBack();
    }
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Backspace || stack.depth < 2)
            return;
        const focused = view.Window.activeFocusItem;
        // Backspace in a text field erases.
        if (focused && focused.hasOwnProperty("cursorPosition"))
            return;
        event.accepted = true;
        view.goBack();
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "settingsNavigationBar"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            Layout.bottomMargin: 4
            Layout.preferredHeight: Theme.layout.minimumControlHeight
            spacing: Theme.layout.spacingMedium

            PillButtonStyle {
                objectName: "settingsBack"
                visible: stack.depth > 1
                text: "‹  " + view.titleAt(stack.depth - 2)
                Accessible.name: "Zurück"
                onClicked: view.goBack()
            }

            BrandTitle {
                objectName: "settingsTitle"
                Layout.fillWidth: true
                text: view.titleOf(stack.currentItem)
                style: Theme.title2
            }

            Spinner {
                objectName: "settingsBusy"
                implicitWidth: 22
                implicitHeight: 22
                visible: (view.backup !== null && view.backup.isBusy) || view.flow.isClearing
            }
        }

        T.StackView {
            id: stack

            objectName: "settingsStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
        }
    }

    function titleAt(index: int): string {
        return index >= 0 ? view.titleOf(stack.get(index, T.StackView.DontLoad)) : "";
    }

    // Every page has a title; a page that another page pushed may lack one.
    function titleOf(item: var): string {
        return item && item.title !== undefined ? item.title : "";
    }

    ConfirmationDialog {
        id: clearDialog

        objectName: "clearConfirmation"
        title: "Lokale Daten löschen?"
        message: "Senderlisten, Filme, Serien, Programmführer und Bilder werden gelöscht und neu geladen. Zugangsdaten, Favoriten und Wiedergabestand bleiben erhalten."
        actions: [{ "text": "Löschen und neu laden", "destructive": true }]
        onChosen: view.flow.startClearing()
        onClosed: view.confirmsClearing = false
    }

    ConfirmationDialog {
        id: removalDialog

        // The source presented; kept apart from the screen's state, which closing clears
        // before the choice arrives.
        property string profileID: ""

        objectName: "removalConfirmation"
        title: "Quelle entfernen?"
        message: "Zugangsdaten, Listen und Wiedergabestand dieser Quelle werden von diesem Gerät gelöscht."
        actions: [{ "text": "«" + view.removalName + "» entfernen", "destructive": true }]
        onAboutToShow: removalDialog.profileID = view.removalID
        onChosen: view.appModel.signOut(removalDialog.profileID)
        onClosed: {
            view.removalID = "";
            view.removalName = "";
        }
    }

    AlertDialog {
        id: settingsAlert

        objectName: "settingsAlert"
        title: "Einstellungen"
        message: view.settings.errorMessage
        onClosed: view.settings.clearError()
    }

    AlertDialog {
        id: clearAlert

        objectName: "clearFailedAlert"
        title: "Löschen fehlgeschlagen"
        message: view.flow.clearError
        onClosed: view.flow.dismissClearError()
    }

    AlertDialog {
        id: backupAlert

        objectName: "backupAlert"
        title: "Backup"
        message: view.flow.backupMessage
        onClosed: view.flow.dismissBackupMessage()
    }

    FileDialog {
        id: exportDialog

        objectName: "backupExportDialog"
        title: "Backup exportieren"
        fileMode: FileDialog.SaveFile
        // Qt's dialog offers its "Öffnen" button in this mode too; saving is what it does here.
        acceptLabel: "Speichern"
        nameFilters: ["JSON (*.json)"]
        defaultSuffix: "json"
        currentFolder: backupFiles.folder
        onAccepted: view.flow.exportBackup(view.backup, exportDialog.selectedFile)
    }

    FileDialog {
        id: importDialog

        objectName: "backupImportDialog"
        title: "Backup wiederherstellen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON (*.json)"]
        currentFolder: backupFiles.folder
        onAccepted: view.flow.restoreBackup(view.backup, importDialog.selectedFile)
    }
}
