import QtQuick
import Ondivo.Shared
import Ondivo.Organization

// The name sheet and the alert "Hinweis" of a screen, attached once at its root. The sheet shows
// while the model has a pending edit, and each new edit starts again from its own text; closing it
// by any route clears the edit. Saving clears it at once, before the model's work runs. An edit
// asked for before the sheets were there, or one the sheet could not show, is dropped: shown
// later it would come out of context. The alert shows the model's error message; closing it
// clears the message.
Item {
    id: sheets

    required property OrganizationModel organization

    function showPendingEdit() {
        if (sheets.organization.pendingEditID.length === 0) {
            nameSheet.close();
            return;
        }
        nameSheet.title = sheets.organization.pendingEditTitle;
        nameSheet.allowsEmpty = sheets.organization.pendingEditAllowsEmpty;
        nameSheet.name = sheets.organization.pendingEditText;
        nameSheet.open();
        if (!nameSheet.visible)
            sheets.organization.dismissPendingEdit();
    }

    Component.onCompleted: {
        if (sheets.organization.pendingEditID.length > 0)
            sheets.organization.dismissPendingEdit();
        if (sheets.organization.errorMessage.length > 0)
            alert.open();
    }

    Connections {
        target: sheets.organization

        function onPendingEditChanged() {
            sheets.showPendingEdit();
        }
        function onErrorMessageChanged() {
            if (sheets.organization.errorMessage.length > 0)
                alert.open();
            else
                alert.close();
        }
    }

    NameEditSheet {
        id: nameSheet

        objectName: "nameSheet"
        canSave: sheets.organization.acceptsName(nameSheet.name, nameSheet.allowsEmpty)
        onSave: name => sheets.organization.savePendingEdit(name)
        onCancel: sheets.organization.dismissPendingEdit()
        onClosed: {
            if (sheets.organization.pendingEditID.length > 0)
                sheets.organization.dismissPendingEdit();
        }
    }

    AlertDialog {
        id: alert

        objectName: "noticeAlert"
        title: "Hinweis"
        message: sheets.organization.errorMessage
        confirmText: "OK"
        onClosed: sheets.organization.clearError()
    }
}
