import QtQuick
import Ondivo.Multiview

// The multiview as the cover shows it: its models and clock come from the shot's properties.
MultiviewScreen {}
