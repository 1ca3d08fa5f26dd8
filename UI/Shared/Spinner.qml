import QtQuick
import Ondivo.Theme

// The progress indicator: a ring segment turning once a second while it is visible. It keeps
// turning with reduced motion, since a still ring would not say that something is under way.
Icon {
    id: spinner

    implicitWidth: 24
    implicitHeight: 24
    symbol: "progress.indicator"
    color: Theme.ink
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Wird geladen")

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: spinner.visible
    }
}
