import QtQuick
import Ondivo.Theme

// A title that ends in an accent-coloured full stop. Text and stop are one run of text, so a
// wrapped title keeps the stop on the line of its last word; the text is shown verbatim.
Item {
    id: brandTitle

    property string text: ""
    property font style: Theme.title1
    // White over pictures, whatever the appearance.
    property color color: Theme.ink
    property alias wrapMode: label.wrapMode

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    function escaped(plain: string): string {
        return plain.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
    }

    Text {
        id: label

        objectName: "brandTitleText"
        width: brandTitle.width > 0 ? brandTitle.width : implicitWidth
        font: brandTitle.style
        color: brandTitle.color
        textFormat: Text.StyledText
        text: brandTitle.escaped(brandTitle.text) + "<font color=\"" + Theme.accent + "\">.</font>"
    }
}
