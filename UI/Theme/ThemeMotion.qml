import QtQuick

// Durations in milliseconds and the two rules of motion, through Theme.motion: the standard
// curve, and its replacement by a short ease-in-out while motion is reduced.
QtObject {
    id: motion

    property bool reduced: false

    readonly property int quick: 120
    readonly property int standard: 200
    readonly property int gentle: 320
    readonly property int slow: 400

    // The standard curve's control points, as PropertyAnimation.easing.bezierCurve takes them.
    readonly property var standardCurve: [0.2, 0, 0, 1, 1, 1]

    // What an animation of `duration` lasts under the reduce-motion rule.
    function duration(milliseconds: int): int {
        return motion.reduced ? motion.quick : milliseconds;
    }
    function easingType(): int {
        return motion.reduced ? Easing.InOutQuad : Easing.BezierSpline;
    }
}
