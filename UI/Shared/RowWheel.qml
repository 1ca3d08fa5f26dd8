import QtQuick

// The mouse wheel over a horizontal row: a turn up or down scrolls the row sideways (down
// towards its end) while the row can still move that way; at the end it reaches, the turn goes
// on to the page around the row, which scrolls up or down as everywhere else. A sideways turn
// (a tilted wheel, a touchpad) moves the row the same way. Lay it over the row, filling its
// frame: it takes no button, so the row's items keep their clicks, hovers and drags.
MouseArea {
    id: rowWheel

    property Flickable view: null
    // How far one notch of a wheel (120 eighths of a degree) moves the row.
    property real notchDistance: 160

    // Moves the row by `distance` points as far as its ends allow; whether it moved at all.
    function scrollBy(distance: real) {
        const row = rowWheel.view;
        if (!row || distance === 0)
            return false;
        const first = row.originX - row.leftMargin;
        const last = Math.max(first, row.originX + row.contentWidth + row.rightMargin - row.width);
        const target = Math.min(last, Math.max(first, row.contentX + distance));
        if (Math.abs(target - row.contentX) < 0.5)
            return false;
        row.cancelFlick();
        row.contentX = target;
        return true;
    }

    acceptedButtons: Qt.NoButton
    onWheel: event => {
        const pixels = event.pixelDelta;
        const angles = event.angleDelta;
        const usePixels = pixels.x !== 0 || pixels.y !== 0;
        const sideways = usePixels ? pixels.x : angles.x * rowWheel.notchDistance / 120;
        const upright = usePixels ? pixels.y : angles.y * rowWheel.notchDistance / 120;
        // A turn forward (away from the user) and a push to the left both show what lies before.
        const turn = Math.abs(sideways) > Math.abs(upright) ? sideways : upright;
        event.accepted = rowWheel.scrollBy(-turn);
    }
}
