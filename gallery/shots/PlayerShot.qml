import QtQuick
import Ondivo.Live

// The live player as the cover shows it: its model, its clock and the panels it opens come from
// the shot's properties.
PlayerScreen {}
