import QtQuick
import QtMultimedia
import Ondivo.Player

// The picture of one engine, whichever of its players plays: the engine draws into this item's
// video sink, and the item's size and the scaling reach libvlc. It never starts or stops the
// engine; when it leaves the screen it hands the sink back before the sink goes.
Item {
    id: root

    required property PlaybackEngine engine
    // False keeps the whole picture visible (bars where the ratios differ) whatever the aspect
    // setting says.
    property bool followsAspect: true
    readonly property bool hasPicture: link.hasPicture

    VideoOutput {
        id: output
        objectName: "picture"
        anchors.fill: parent
        visible: link.hasPicture
        fillMode: link.fills ? VideoOutput.PreserveAspectCrop : VideoOutput.PreserveAspectFit
    }

    VideoSinkLink {
        id: link
        engine: root.engine
        sink: output.videoSink
        viewSize: Qt.size(root.width, root.height)
        followsAspect: root.followsAspect
    }

    Component.onDestruction: link.detach()
}
