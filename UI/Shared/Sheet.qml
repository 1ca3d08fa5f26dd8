import QtQuick
import QtQuick.Templates as T
import Ondivo.Theme

// A modal sheet over a dimmed window, centred. Its user sizes it by binding width and height
// (for example from the window's size); the sheet keeps keyboard focus inside itself while it
// is open, Escape closes it, and a sheet may open over another.
T.Popup {
    id: sheet

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: Theme.layout.spacingLarge + 4
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    background: Rectangle {
        radius: Theme.layout.cornerRadius
        color: Theme.canvas
        border.width: 1
        border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.16)
    }

    T.Overlay.modal: Rectangle {
        color: Theme.dim
    }
}
