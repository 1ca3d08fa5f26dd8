import QtQuick
import Ondivo.Theme

// A borderless button that is only a symbol, 28 wide: Tab reaches it, Return or Space press it.
// A change of symbol fades the new one in with a small bounce.
Item {
    id: button

    property string symbol: ""
    property color color: Theme.ink
    property string accessibleName: ""

    signal clicked

    implicitWidth: 28
    implicitHeight: 28
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.clicked()

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    onSymbolChanged: if (!Theme.reduceMotion) replace.restart()

    Icon {
        id: icon

        anchors.centerIn: parent
        width: 22
        height: 22
        symbol: button.symbol
        color: button.color
    }

    SequentialAnimation {
        id: replace

        ParallelAnimation {
            NumberAnimation {
                target: icon
                property: "scale"
                from: 0.6
                to: 1
                duration: Theme.motion.duration(Theme.motion.standard)
                easing.type: Easing.OutBack
            }
            NumberAnimation {
                target: icon
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.motion.duration(Theme.motion.standard)
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        onClicked: {
            button.forceActiveFocus(Qt.MouseFocusReason);
            button.clicked();
        }
    }

    FocusLift {
        anchors.fill: parent
        anchors.margins: -2
        radius: width / 2
        isActive: button.activeFocus
    }
}
