import QtQuick
import Ondivo.Home

// The start page or the library page of one profile, as its tab shows it.
HomeView {}
