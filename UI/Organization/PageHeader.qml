import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared

// The title of a pushed settings page, with the way back when a page lies below it on the stack.
RowLayout {
    id: header

    property string title: ""
    // The stack the page is on; null where the page stands alone.
    property T.StackView stack: null
    property string backTitle: ""
    readonly property bool canGoBack: stack !== null && stack.depth > 1

    spacing: Theme.layout.spacingMedium

    PillButtonStyle {
        objectName: "backButton"
        visible: header.canGoBack
        text: header.backTitle.length > 0 ? "‹  " + header.backTitle : "‹"
        Accessible.name: "Zurück"
        onClicked: header.stack.pop()
    }

    BrandTitle {
        Layout.fillWidth: true
        text: header.title
        style: Theme.title1
    }
}
