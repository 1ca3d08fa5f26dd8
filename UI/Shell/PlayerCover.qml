import QtQuick
import Ondivo.Shell
import Ondivo.Theme

// The player that fills the window over the tabs: the multiview, else the live player, else the
// movie player, always dark on black. Escape closes every presented player.
FocusScope {
    id: cover

    required property MainTabModel tabs
    required property Screens screens

    readonly property bool presented: tabs.isPlayerCoverPresented

    objectName: "playerCover"
    visible: presented
    focus: presented
    z: 10

    onPresentedChanged: if (presented) cover.forceActiveFocus(Qt.OtherFocusReason)

    Keys.onEscapePressed: cover.tabs.isPlayerCoverPresented = false

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // Swallows the pointer, so that nothing under the cover reacts.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Loader {
        id: player

        objectName: "coverPlayer"
        anchors.fill: parent
        focus: true
        // Made over a few frames rather than inside the change that presents it, so that a screen
        // never re-enters that change while it is made.
        asynchronous: true
        // Only the component follows the cover (null while none shows), so each opening makes one
        // screen: a second binding, say on `active`, would be evaluated between the two halves
        // of a change and would hear the Loader's own notice when a screen is done.
        sourceComponent: cover.screens.player(cover.tabs.cover)
    }
}
