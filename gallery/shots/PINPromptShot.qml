import QtQuick
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Parental

// The PIN prompt in the sheet the shell presents it in, over a dimmed page.
Item {
    id: shot

    required property ParentalControl parental

    ThemeBackground {}

    Sheet {
        width: Math.min(520, shot.width - 2 * Theme.layout.pagePadding)
        Component.onCompleted: open()

        PINPromptView {
            objectName: "prompt"
            width: parent.width
            parental: shot.parental
        }
    }
}
