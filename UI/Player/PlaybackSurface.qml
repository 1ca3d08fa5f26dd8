pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Player
import Ondivo.Shared

// The full picture of a player screen: the engine's picture with the controls over it. Over the
// platform player the controls stand in for its own (which this platform does not draw):
// `showsPlayerControls` decides. Over libvlc `fallbackControls` decides: the full controls, only
// the track menus top right, or none. A switch of player swaps the controls at once.
Item {
    id: root

    enum FallbackControls {
        Full,
        TrackMenusOnly,
        None
    }

    required property PlaybackEngine engine
    property bool showsPlayerControls: true
    property int fallbackControls: PlaybackSurface.Full
    property ViewClock clock: null
    // Room kept free at the top for the screen's own bar: the corner menus sit below it.
    property real controlsTopInset: 0

    // How far the controls' bottom bar reaches up while it shows: cards over the picture keep
    // clear of it.
    readonly property real controlsBottomHeight: root.shownControls ? root.shownControls.bottomBarHeight : 0
    property SurfaceControls shownControls: null

    readonly property bool drawsControls: picture.hasPicture
        && (transport.onFallback ? root.fallbackControls !== PlaybackSurface.None : root.showsPlayerControls)

    PlayerTransport {
        id: transport
        engine: root.engine
        playingEngineTracks: true
    }

    VideoSurface {
        id: picture
        anchors.fill: parent
        engine: root.engine
    }

    // Made afresh for every switch of player, so each starts shown with a new hide delay.
    Repeater {
        id: controls

        model: root.drawsControls ? [transport.onFallback] : []
        onItemAdded: (index, item) => root.shownControls = item as SurfaceControls
        onItemRemoved: (index, item) => {
            if (root.shownControls === item)
                root.shownControls = null;
        }

        delegate: SurfaceControls {
            required property bool modelData

            objectName: "surfaceControls"
            width: root.width
            height: root.height
            transport: transport
            clock: root.clock
            topInset: root.controlsTopInset
            tracksOnly: modelData && root.fallbackControls === PlaybackSurface.TrackMenusOnly
        }
    }
}
