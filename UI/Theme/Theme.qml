pragma Singleton

import QtQuick
import Ondivo.Theme

// The program's colours, text styles, layout and motion values. Appearance colours take their
// light or dark value from `dark`, which follows `appearance` (an AppearanceMode: the root view
// binds it to the setting); every view that binds a colour recolours when it changes.
QtObject {
    id: theme

    // system, light or dark (AppearanceMode); system follows the desktop.
    property alias appearance: resolver.mode
    readonly property bool dark: resolver.dark
    // Whether motion is reduced: nothing scales, animations give way to short fades or none. The
    // program's root binds it to systemReducesMotion; tests and the gallery set it themselves.
    property bool reduceMotion: false
    // The desktop's wish for less motion, read from its settings portal (SystemMotion).
    readonly property bool systemReducesMotion: systemMotion.reduced

    readonly property ThemeAppearance resolver: ThemeAppearance {
        id: resolver
    }
    readonly property SystemMotion systemMotion: SystemMotion {
        id: systemMotion
    }

    readonly property color orange: "#FC5F39"
    readonly property color accent: orange
    // Marks drawn on the accent (a check on an orange circle), dark in either appearance.
    readonly property color inkOnAccent: "#090A0A"
    readonly property color canvas: background(dark)
    readonly property color surface: surfaceOf(dark)
    readonly property color fieldFill: dark ? "#1A1B1D" : "#F0F0EE"
    // 1-point borders.
    readonly property color hairlineColor: dark ? "#2A2C2C" : "#D9DAD8"
    readonly property color ink: inkOf(dark)
    readonly property color inkSecondary: inkSecondaryOf(dark)
    readonly property color foreground: foregroundOf(dark)
    // QML reads any member named "on" plus a capital as a signal handler, hence not "onForeground".
    readonly property color textOnForeground: textOnForegroundOf(dark)
    readonly property color focusOnPastel: dark ? "#FDFDFC" : "#090A0A"
    // The label of an action that destroys something (alerts, confirmations, form rows), on the
    // page or on a surface row. A crimson rather than an orange-red, so that it is not taken for
    // the accent of the action that often sits right above it.
    readonly property color destructive: dark ? "#FF6680" : "#C41E3A"
    // The fill of a destructive button or highlighted menu entry and the label on it: the fill
    // stays deep in either appearance, so that the light label reads on it.
    readonly property color destructiveFill: "#C41E3A"
    readonly property color textOnDestructive: "#FDFDFC"
    // The label of a destructive button while it has the focus fill (the foreground colour):
    // the other appearance's danger text, which reads on it.
    readonly property color destructiveOnForeground: dark ? "#C41E3A" : "#FF6680"
    // Status lights: the desktop's usual green, red and gray, a shade lighter in the dark.
    readonly property color positive: dark ? "#30D158" : "#28A745"
    readonly property color negative: dark ? "#FF453A" : "#E0352B"
    readonly property color neutral: dark ? "#98989D" : "#8E8E93"
    // Behind sheets and dialogs, over whatever they cover.
    readonly property color dim: "#8C000000"

    // The colours of a known scheme rather than of the current appearance: the canvas, and what
    // buttons draw with. Panels that stay dark over a picture draw their buttons in the dark
    // scheme whatever the appearance.
    function background(darkScheme: bool): color {
        return darkScheme ? "#090A0A" : "#FDFDFC";
    }
    function surfaceOf(darkScheme: bool): color {
        return darkScheme ? "#2A2C2C" : "#E9EAE8";
    }
    function inkOf(darkScheme: bool): color {
        return darkScheme ? "#FDFDFC" : "#090A0A";
    }
    function inkSecondaryOf(darkScheme: bool): color {
        return darkScheme ? "#D9DAD8" : "#6B6E6D";
    }
    function foregroundOf(darkScheme: bool): color {
        return inkOf(darkScheme);
    }
    function textOnForegroundOf(darkScheme: bool): color {
        return background(darkScheme);
    }

    // Families of the faces Geist-Regular and Geist-Medium (one family, two weights) and
    // GeistMono-Regular, as BrandFonts registers them. Digits that must not move (times,
    // counters) take the mono face: Qt 6.4 cannot switch on the proportional face's tabular
    // figures.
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

    readonly property ThemeLayout layout: ThemeLayout {}
    readonly property ThemeMotion motion: ThemeMotion {
        reduced: theme.reduceMotion
    }
}
