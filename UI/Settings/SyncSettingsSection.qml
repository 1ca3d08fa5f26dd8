import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Settings

// The sync section: the state of the mirroring with its explanation, the time of the last
// exchange, the switch for the next launch and the clearing of the watch history.
// Its owner runs the clearing on clearHistoryRequested and calls historyCleared() when it has
// ended, so that the button waits for the whole run. The monitor is asked again each time the
// section is shown.
ColumnLayout {
    id: section

    required property SyncMonitoring sync
    property bool confirmsClearing: false
    property bool isClearing: false

    signal clearHistoryRequested

    function historyCleared() {
        section.isClearing = false;
    }

    spacing: Theme.layout.spacingSmall

    Component.onCompleted: if (section.visible) syncState.refresh()
    onConfirmsClearingChanged: if (section.confirmsClearing) confirmation.open()
    onVisibleChanged: if (section.visible) syncState.refresh()

    SyncSettingsState {
        id: syncState

        monitor: section.sync
    }

    FormSection {
        Layout.fillWidth: true
        header: "Abgleich"

        FormRow {
            objectName: "syncStatusRow"
            label: "Status"
            value: syncState.statusTitle
        }

        FormRow {
            objectName: "lastSyncRow"
            visible: syncState.lastSyncText.length > 0
            label: "Zuletzt abgeglichen"
            value: syncState.lastSyncText
        }

        FormSwitchRow {
            objectName: "syncSwitchRow"
            visible: syncState.showsSwitch
            focus: syncState.showsSwitch
            label: "Mit iCloud abgleichen"
            checked: syncState.syncEnabled
            onToggled: on => syncState.syncEnabled = on
        }

        FormRow {
            objectName: "clearHistoryRow"
            enabled: !section.isClearing
            focus: !syncState.showsSwitch
            label: section.isClearing ? "" : "Wiedergabeverlauf löschen"
            labelColor: Theme.destructive
            Accessible.role: Accessible.Button
            Accessible.name: "Wiedergabeverlauf löschen"
            onActivated: section.confirmsClearing = true

            Spinner {
                objectName: "clearHistorySpinner"
                visible: section.isClearing
            }
        }
    }

    Column {
        objectName: "syncFooter"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.layout.cardPadding
        Layout.rightMargin: Theme.layout.cardPadding
        spacing: 6

        Text {
            objectName: "privacyNote"
            width: parent.width
            visible: syncState.showsPrivacyNote
            text: "Wiedergabestand, «Weiterschauen», zuletzt gesehener Sender, Favoriten, Ordner und Einstellungen liegen in deiner privaten iCloud. Zugangsdaten und PIN werden darüber nicht übertragen."
            font: Theme.small
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Text {
            objectName: "statusDetail"
            width: parent.width
            visible: text.length > 0
            text: syncState.statusDetail
            font: Theme.small
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Text {
            objectName: "restartNote"
            width: parent.width
            visible: syncState.showsRestartNote
            text: "Die Änderung wirkt nach dem nächsten Start der App."
            font: Theme.small
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    ConfirmationDialog {
        id: confirmation

        objectName: "clearHistoryDialog"
        title: "Wiedergabeverlauf löschen?"
        message: "Fortschritt, «Weiterschauen» und der zuletzt gesehene Sender dieser Quelle werden auf diesem Computer entfernt."
        actions: [{
                "text": "Verlauf löschen",
                "destructive": true
            }]
        onClosed: section.confirmsClearing = false
        onChosen: {
            section.isClearing = true;
            section.clearHistoryRequested();
        }
    }
}
