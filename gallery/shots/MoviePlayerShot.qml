import QtQuick
import Ondivo.Player

// The movie and episode player as the cover shows it: its model and clock come from the shot's
// properties.
VODPlayerScreen {}
