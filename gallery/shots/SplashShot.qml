import QtQuick
import Ondivo.Shell

// The intro splash as the window shows it at start.
IntroView {}
