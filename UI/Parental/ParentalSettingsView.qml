pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Library
import Ondivo.Parental

// The "Kindersicherung" page of the settings: set, change or remove the PIN, and, while the PIN
// window is open, choose the locked groups of live TV, movies and series. The groups are the
// catalogs' own (hidden ones too, under their catalog names), so that a lock never depends on
// how the user arranged a list.
FocusScope {
    id: view

    enum PINSheetKind {
        None,
        Create,
        Change,
        Remove
    }

    required property ParentalControl parental
    // The live model's groups (its catalog's, hidden ones too).
    required property RowList liveGroups
    required property VODCatalogModel movies
    required property VODCatalogModel series
    // The PIN sheet shown, None when none is.
    property int sheet: ParentalSettingsView.None
    // Off where the view is pushed under a bar that already shows its title.
    property bool showsHeader: true

    // The window depends on the clock; the model reports its opening and closing.
    readonly property bool isUnlocked: view.parental.hasPIN && view.windowOpen(view.parental.unlockedUntil)

    function windowOpen(until: date): bool {
        return view.parental.isUnlocked();
    }

    function sheetTitle(kind: int): string {
        switch (kind) {
        case ParentalSettingsView.Create:
            return qsTr("PIN festlegen");
        case ParentalSettingsView.Change:
            return qsTr("PIN ändern");
        case ParentalSettingsView.Remove:
            return qsTr("PIN entfernen");
        }
        return "";
    }

    // Passing the lock list makes a switch follow every change of it.
    function listed(area: int, name: string, locked: list<string>): bool {
        return view.parental.isGroupInLockList(area, name);
    }

    Component.onCompleted: {
        if (view.parental.hasPIN && !view.parental.isUnlocked())
            view.parental.requestUnlock();
        // Movies first, then series, one after the other; live groups are the live model's.
        view.movies.startLoad();
    }

    Connections {
        target: view.movies

        function onPhaseChanged() {
            if (view.movies.phase !== LoadPhase.Loading && view.series.phase === LoadPhase.Loading
                    && !seriesStarted.value) {
                seriesStarted.value = true;
                view.series.startLoad();
            }
        }
    }

    QtObject {
        id: seriesStarted

        property bool value: false
    }

    Timer {
        // A movie catalog that is already loaded reports no change of phase.
        interval: 0
        running: true
        onTriggered: {
            if (view.movies.phase !== LoadPhase.Loading && !seriesStarted.value) {
                seriesStarted.value = true;
                view.series.startLoad();
            }
        }
    }

    ThemeBackground {}

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 2 * Theme.layout.spacingLarge
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // The column of the other list and settings pages: at most 760 wide, centred.
        ColumnLayout {
            id: page

            objectName: "formColumn"
            x: Math.max(Theme.layout.spacingLarge, (scroller.width - width) / 2)
            y: Theme.layout.spacingLarge
            width: Math.min(760, scroller.width - 2 * Theme.layout.spacingLarge)
            spacing: Theme.layout.spacingLarge + 8

            BrandTitle {
                visible: view.showsHeader
                text: qsTr("Kindersicherung")
                style: Theme.title1
            }

            FormSection {
                objectName: "noPINSection"
                Layout.fillWidth: true
                visible: !view.parental.hasPIN
                footer: qsTr("Mit einer PIN kannst du ausgewählte Kategorien für Kinder sperren.")

                FormRow {
                    objectName: "createPIN"
                    label: qsTr("PIN festlegen")
                    labelColor: Theme.accent
                    onActivated: view.sheet = ParentalSettingsView.Create
                }
            }

            FormSection {
                objectName: "lockedSection"
                Layout.fillWidth: true
                visible: view.parental.hasPIN && !view.isUnlocked
                footer: qsTr("Die Kindersicherung ist durch eine PIN geschützt.")

                FormRow {
                    objectName: "enterPIN"
                    label: qsTr("PIN eingeben")
                    labelColor: Theme.accent
                    onActivated: view.parental.requestUnlock()
                }
            }

            FormSection {
                objectName: "managePIN"
                Layout.fillWidth: true
                visible: view.isUnlocked

                FormRow {
                    objectName: "changePIN"
                    label: qsTr("PIN ändern")
                    labelColor: Theme.accent
                    onActivated: view.sheet = ParentalSettingsView.Change
                }

                FormRow {
                    objectName: "removePIN"
                    label: qsTr("PIN entfernen")
                    labelColor: Theme.destructive
                    onActivated: view.sheet = ParentalSettingsView.Remove
                }
            }

            Repeater {
                model: [
                    { area: GroupArea.Live, groups: view.liveGroups },
                    { area: GroupArea.Movie, groups: view.movies.groupList },
                    { area: GroupArea.Series, groups: view.series.groupList }
                ]

                FormSection {
                    id: areaSection

                    required property var modelData
                    readonly property int area: modelData.area

                    objectName: "area" + area
                    Layout.fillWidth: true
                    visible: view.isUnlocked
                    header: Titles.groupArea(area)

                    Text {
                        objectName: "noGroups"
                        width: parent.width
                        leftPadding: Theme.layout.cardPadding
                        topPadding: Theme.layout.spacingMedium
                        bottomPadding: Theme.layout.spacingMedium
                        visible: groupRepeater.count === 0
                        text: qsTr("Keine Gruppen geladen.")
                        font: Theme.body
                        color: Theme.inkSecondary
                        textFormat: Text.PlainText
                    }

                    Repeater {
                        id: groupRepeater

                        model: areaSection.modelData.groups

                        FormSwitchRow {
                            required property string title

                            label: title
                            checked: view.listed(areaSection.area, title, view.parental.lockedGroups)
                            onToggled: on => view.parental.setLocked(on, areaSection.area, title)
                        }
                    }
                }
            }
        }
    }

    // Presents the sheet of that kind with empty fields.
    onSheetChanged: {
        if (view.sheet !== ParentalSettingsView.None)
            sheet.present();
    }

    // The sheet that creates, changes or removes the PIN. It opens with empty fields, and what
    // was typed is dropped when it closes.
    Sheet {
        id: sheet

        readonly property int kind: view.sheet
        property string current: ""
        property string newPIN: ""
        property string repeated: ""
        property string localError: ""

        objectName: "pinManageSheet"
        width: Math.min(520, (parent ? parent.width : 520) - 2 * Theme.layout.pagePadding)

        function forget() {
            sheet.current = "";
            sheet.newPIN = "";
            sheet.repeated = "";
            sheet.localError = "";
        }

        function present() {
            sheet.forget();
            view.parental.clearError();
            sheet.open();
        }

        onClosed: {
            sheet.forget();
            view.sheet = ParentalSettingsView.None;
        }

        readonly property string footerText: localError.length > 0 ? localError
                                             : view.parental.errorMessage.length > 0 ? view.parental.errorMessage
                                             : kind === ParentalSettingsView.Remove ? "" : qsTr("4 bis 6 Ziffern.")
        readonly property bool footerIsError: localError.length > 0 || view.parental.errorMessage.length > 0

        function canSubmit(lockout: date, typed: string): bool {
            return !view.parental.isLockedOut();
        }

        function submit() {
            sheet.localError = "";
            if (sheet.kind === ParentalSettingsView.Remove) {
                if (view.parental.removePIN(sheet.current))
                    sheet.close();
                return;
            }
            if (sheet.newPIN !== sheet.repeated) {
                sheet.localError = qsTr("Die PINs stimmen nicht überein.");
                return;
            }
            const stored = sheet.kind === ParentalSettingsView.Change
                    ? view.parental.change(sheet.current, sheet.newPIN)
                    : view.parental.setPIN(sheet.newPIN);
            if (stored)
                sheet.close();
        }

        ColumnLayout {
            width: parent.width
            spacing: Theme.layout.spacingLarge

            BrandTitle {
                text: view.sheetTitle(sheet.kind)
                style: Theme.title2
            }

            FormSection {
                Layout.fillWidth: true
                footer: sheet.footerText
                footerColor: sheet.footerIsError ? Theme.destructive : Theme.inkSecondary

                Column {
                    width: parent.width
                    padding: Theme.layout.spacingSmall
                    spacing: Theme.layout.spacingSmall

                    PINField {
                        objectName: "currentField"
                        visible: sheet.kind !== ParentalSettingsView.Create
                        focus: visible
                        placeholderText: qsTr("Aktuelle PIN")
                        text: sheet.current
                        onTextEdited: sheet.current = text
                    }

                    PINField {
                        objectName: "newField"
                        visible: sheet.kind !== ParentalSettingsView.Remove
                        focus: sheet.kind === ParentalSettingsView.Create
                        placeholderText: sheet.kind === ParentalSettingsView.Create ? qsTr("PIN") : qsTr("Neue PIN")
                        text: sheet.newPIN
                        onTextEdited: sheet.newPIN = text
                    }

                    PINField {
                        objectName: "repeatedField"
                        visible: sheet.kind !== ParentalSettingsView.Remove
                        placeholderText: qsTr("PIN wiederholen")
                        text: sheet.repeated
                        onTextEdited: sheet.repeated = text
                    }
                }
            }

            RowLayout {
                spacing: Theme.layout.spacingSmall

                PrimaryButtonStyle {
                    objectName: "submitButton"
                    text: view.sheetTitle(sheet.kind)
                    isDestructive: sheet.kind === ParentalSettingsView.Remove
                    enabled: sheet.canSubmit(view.parental.lockoutUntil, sheet.current + sheet.newPIN + sheet.repeated)
                    onClicked: sheet.submit()
                }

                PillButtonStyle {
                    objectName: "cancelButton"
                    text: qsTr("Abbrechen")
                    onClicked: sheet.close()
                }
            }
        }
    }

    // A masked field of the PIN sheet, on the form's surface.
    component PINField: BrandFieldStyle {
        width: parent ? parent.width - 2 * Theme.layout.spacingSmall : implicitWidth
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText
        Accessible.name: placeholderText
    }
}
