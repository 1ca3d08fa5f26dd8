import QtQuick
import Ondivo.Theme

// The eye at the start of every row of the list editor: an open eye in ink for a shown item, a
// struck-through one in the secondary colour for a hidden one. Its name says what a press does.
SymbolButton {
    property bool isVisible: true

    symbol: isVisible ? "eye.fill" : "eye.slash"
    color: isVisible ? Theme.ink : Theme.inkSecondary
    accessibleName: isVisible ? "Ausblenden" : "Einblenden"
}
