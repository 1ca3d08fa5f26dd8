import QtQuick
import Ondivo.Theme

// The small upper-case label above a heading.
Text {
    font.family: Theme.micro.family
    font.pixelSize: Theme.micro.pixelSize
    font.weight: Theme.micro.weight
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 1.5
    color: Theme.inkSecondary
    textFormat: Text.PlainText
}
