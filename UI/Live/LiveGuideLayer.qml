import QtQuick
import Ondivo.Theme
import Ondivo.Guide
import Ondivo.Live
import Ondivo.Organization
import Ondivo.Parental
import Ondivo.Shared

// The "Programmführer" mode: the guide grid over the session's guide model. Without one (a view
// made outside a session) the page shows its title only.
FocusScope {
    id: guideLayer

    required property LiveTVViewModel live
    property GuideViewModel guide: null
    property OrganizationModel organization: null
    property ParentalControl parental: null
    property ViewClock clock: null

    readonly property bool showsGrid: guide !== null && organization !== null && parental !== null && clock !== null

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
        anchors.fill: parent
        active: guideLayer.showsGrid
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
    }
}
