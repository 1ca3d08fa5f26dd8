import QtQuick
import Ondivo.Theme
import Ondivo.Guide
import Ondivo.Live
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Shared

// The "Programmführer" mode: the guide grid over the session's guide model. Without one (a view
// made outside a session) the page shows its title only.
//
// The layer lives as long as the tab, and its grid is readied while the tab is idle, so that the
// first switch to the mode costs what a later one does. Making the grid, its first reads and its
// cells, and the renderer's first frame of them (batches, shader variants), each took longer
// than the switch may. Once the tab's channel rows have been quiet for a moment, the grid is made
// in steps between frames; once its own reads have been quiet, it is drawn for one frame too
// faint to see. Chosen before then, the mode makes the grid at once, as it always did.
FocusScope {
    id: guideLayer

    // How far the grid is readied ahead.
    enum Ahead {
        WaitingForRows,
        Reading,
        Drawing,
        Done
    }

    required property LiveTVViewModel live
    // The tab's channel rows: their reads keep the grid waiting.
    property LiveChannelRows channelRows: null
    property GuideViewModel guide: null
    property OrganizationModel organization: null
    property ParentalControl parental: null
    property ViewClock clock: null
    // Whether the mode is the one shown.
    property bool shown: false

    property int ahead: LiveGuideLayer.WaitingForRows
    // The tab gives the layer this opacity while another mode shows, and draws it without a fade
    // while the grid is drawn ahead.
    property real hiddenOpacity: 0
    readonly property bool drawsAhead: guideLayer.ahead === LiveGuideLayer.Drawing
    property bool synchronised: false

    readonly property bool showsGrid: guide !== null && organization !== null && parental !== null && clock !== null

    // Waits for the rows or the grid's reads to be quiet before the next step.
    function settle(): void {
        if (guideLayer.ahead === LiveGuideLayer.Reading
                || (guideLayer.ahead === LiveGuideLayer.WaitingForRows && guideLayer.live.phase === LoadPhase.Ready))
            settling.restart();
    }

    function step(): void {
        if (guideLayer.ahead === LiveGuideLayer.WaitingForRows) {
            guideLayer.ahead = LiveGuideLayer.Reading;
            if (!guideLayer.showsGrid)
                guideLayer.finishAhead();
        } else if (guideLayer.ahead === LiveGuideLayer.Reading && grid.status === Loader.Ready) {
            // The fade is off first, so that the faint opacity is set in one frame.
            guideLayer.ahead = LiveGuideLayer.Drawing;
            guideLayer.synchronised = false;
            // The scene graph skips what is fainter than a thousandth.
            guideLayer.hiddenOpacity = 0.002;
        }
    }

    function finishAhead(): void {
        settling.stop();
        guideLayer.hiddenOpacity = 0;
        guideLayer.ahead = LiveGuideLayer.Done;
    }

    onShownChanged: {
        if (guideLayer.shown && guideLayer.ahead !== LiveGuideLayer.Done)
            guideLayer.finishAhead();
    }
    Component.onCompleted: guideLayer.settle()

    Connections {
        target: guideLayer.live

        function onPhaseChanged() {
            guideLayer.settle();
        }
        // A grid made before the catalog had loaded (the mode chosen early) found no group; the
        // groups that arrive, or change with a refresh, are its to show.
        function onGroupsChanged() {
            if (grid.status === Loader.Ready && guideLayer.guide)
                guideLayer.guide.reload();
        }
    }

    Connections {
        target: guideLayer.channelRows

        function onRowReadingChanged() {
            guideLayer.settle();
        }
    }

    Connections {
        target: guideLayer.guide

        function onChannelsChanged() {
            guideLayer.settle();
        }
        function onProgrammesChanged() {
            guideLayer.settle();
        }
    }

    // Drawn once the first frame synchronised after the opacity was set has been swapped.
    Connections {
        target: guideLayer.Window.window
        enabled: guideLayer.drawsAhead

        function onAfterSynchronizing() {
            guideLayer.synchronised = true;
        }
        function onFrameSwapped() {
            if (guideLayer.synchronised)
                guideLayer.finishAhead();
        }
    }

    // The next step comes once the reads have been quiet for a quarter of a second.
    QuietPeriod {
        id: settling

        clock: guideLayer.clock
        seconds: 0.25
        onElapsed: guideLayer.step()
    }

    Text {
        objectName: "guideTitle"
        x: 48
        y: 24
        visible: !guideLayer.showsGrid
        text: qsTr("Programmführer")
        textFormat: Text.PlainText
        font: Theme.title2
        color: Theme.ink
    }

    Loader {
        id: grid

        objectName: "guideGrid"
        anchors.fill: parent
        active: guideLayer.showsGrid && (guideLayer.shown || guideLayer.ahead !== LiveGuideLayer.WaitingForRows)
        // Made ahead, the grid is made in steps; shown, a grid still being made is finished at
        // once.
        asynchronous: !guideLayer.shown
        focus: true
        sourceComponent: Component {
            GuideView {
                focus: true
                model: guideLayer.guide // qmllint disable unqualified
                epg: guideLayer.live.epg // qmllint disable unqualified
                organization: guideLayer.organization // qmllint disable unqualified
                parental: guideLayer.parental // qmllint disable unqualified
                clock: guideLayer.clock // qmllint disable unqualified
            }
        }
        onLoaded: guideLayer.settle()
    }
}
