import QtQuick
import Ondivo.SignIn

// The sign-in screen filling the window, over a model in the state the shot prepared.
Item {
    id: shot

    required property LoginViewModel model
    property bool cancellable: false

    LoginView {
        anchors.fill: parent
        model: shot.model
        cancellable: shot.cancellable
    }
}
