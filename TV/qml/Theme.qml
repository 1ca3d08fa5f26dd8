pragma Singleton

import QtQuick

// The program's colours and text styles. The window is dark, so the colours are the dark
// values; views take every colour, font and size from here instead of the style's defaults.
QtObject {
    readonly property color orange: "#FC5F39"
    readonly property color accent: orange
    readonly property color canvas: "#090A0A"
    readonly property color surface: "#2A2C2C"
    readonly property color fieldFill: "#1A1B1D"
    readonly property color ink: "#FDFDFC"
    readonly property color inkSecondary: "#D9DAD8"
    readonly property color foreground: "#FDFDFC"
    // QML reads any member named "on" plus a capital as a signal handler, hence not "onForeground".
    readonly property color textOnForeground: "#090A0A"
    readonly property color focusOnPastel: "#FDFDFC"

    // Families of the faces Geist-Regular and Geist-Medium (one family, two weights) and
    // GeistMono-Regular, as the program registers them at start.
    readonly property string fontFamily: "Geist"
    readonly property string monoFontFamily: "Geist Mono"

    readonly property font display: Qt.font({ family: fontFamily, weight: Font.Medium, pixelSize: 34 })
    readonly property font title1: Qt.font({ family: fontFamily, weight: Font.Medium, pixelSize: 28 })
    readonly property font title2: Qt.font({ family: fontFamily, weight: Font.Medium, pixelSize: 22 })
    readonly property font headline: Qt.font({ family: fontFamily, weight: Font.Medium, pixelSize: 17 })
    readonly property font body: Qt.font({ family: fontFamily, weight: Font.Normal, pixelSize: 17 })
    readonly property font bodyMedium: Qt.font({ family: fontFamily, weight: Font.Medium, pixelSize: 17 })
    readonly property font small: Qt.font({ family: fontFamily, weight: Font.Normal, pixelSize: 15 })
    readonly property font smallMedium: Qt.font({ family: fontFamily, weight: Font.Medium, pixelSize: 15 })
    readonly property font micro: Qt.font({ family: monoFontFamily, weight: Font.Normal, pixelSize: 12 })
}
