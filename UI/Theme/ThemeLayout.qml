import QtQuick

// The fixed layout values in logical pixels (one per point), through Theme.layout.
QtObject {
    readonly property real spacingTight: 6
    readonly property real spacingSmall: 8
    readonly property real spacingMedium: 12
    readonly property real spacingLarge: 20
    readonly property real cornerRadius: 20
    readonly property real focusScale: 1.04
    readonly property real focusRingWidth: 2
    readonly property real hairline: 2
    readonly property real minimumControlHeight: 44
    readonly property real rowHeight: 60
    readonly property real cardPadding: 16
    readonly property real buttonPaddingHorizontal: 24
    readonly property real fieldCornerRadius: 8
    readonly property real pagePadding: 48
    // Derived from the values above where the styles need them.
    readonly property real buttonPaddingVertical: spacingMedium
}
