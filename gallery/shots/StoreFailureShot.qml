import QtQuick
import Ondivo.Shell

// The window when a store could not be opened.
StoreFailureView {
    required property string failureText
    required property string failureAdvice

    text: failureText
    advice: failureAdvice
}
