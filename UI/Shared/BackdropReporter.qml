import QtQuick
import Ondivo.Shared

// Laid into a tile or card with its artwork address: while the tile has focus, the address is
// the backdrop's. Losing focus writes nothing, so the backdrop keeps the last focused tile's.
Item {
    id: reporter

    property string url: ""
    property bool isFocused: false
    property BackdropState backdrop: null

    function reportIfFocused() {
        if (reporter.isFocused && reporter.backdrop)
            reporter.backdrop.report(reporter.url);
    }

    onIsFocusedChanged: reportIfFocused()
    onUrlChanged: reportIfFocused()
    Component.onCompleted: reportIfFocused()
}
