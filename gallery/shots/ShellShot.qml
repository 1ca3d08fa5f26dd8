import QtQuick
import Ondivo.Shell

// The whole window of a live profile: the tabs in the user's form, the page, the sheets.
RootView {}
