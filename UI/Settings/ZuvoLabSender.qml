import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Settings

// The maker line: the signet, then "Ein Produkt von ZUVO LAB" in small spaced capitals.
RowLayout {
    id: sender

    spacing: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    ZuvoLabSignet {
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
        Layout.alignment: Qt.AlignVCenter
    }

    Text {
        id: label

        objectName: "makerLine"
        Layout.alignment: Qt.AlignVCenter
        text: "Ein Produkt von ZUVO LAB"
        font.family: Theme.micro.family
        font.pixelSize: Theme.micro.pixelSize
        font.weight: Theme.micro.weight
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 1.4
        color: Theme.inkSecondary
        textFormat: Text.PlainText
    }
}
