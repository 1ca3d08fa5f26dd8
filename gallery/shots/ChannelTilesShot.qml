pragma ComponentBehavior: Bound

import QtQuick
import Ondivo.Theme
import Ondivo.Shared

ShotPage {
    id: page

    title: "ChannelTile"

    required property string logoURL
    required property ViewClock now

    ChannelTileStyle {
        id: compact

        size: TileSize.Compact
    }
    ChannelTileStyle {
        id: regular
    }
    ChannelTileStyle {
        id: large

        size: TileSize.Large
    }
    ChannelTileStyle {
        id: withoutNames

        showsNames: false
    }
    DragReorder {
        id: order

        ids: ["srf1", "kanal-eins", "nord-kultur"]
    }

    Column {
        spacing: Theme.layout.spacingLarge

        Row {
            spacing: 24

            ChannelTile {
                objectName: "focused"
                channelID: "srf1"
                name: "Kanal Eins"
                number: 7
                logoURL: page.logoURL
                hasProgramme: true
                programmeTitle: "Tagesschau"
                programmeStart: page.now.now - 600
                programmeStop: page.now.now + 1200
                now: page.now.now
                style: regular
            }
            ChannelTile {
                channelID: "kanal-eins"
                name: "Sport 1 HD"
                number: 12
                hasProgramme: true
                programmeTitle: "Bundesliga am Abend – Zusammenfassung"
                programmeStart: page.now.now - 2400
                programmeStop: page.now.now + 600
                now: page.now.now
                style: regular
            }
            ChannelTile {
                channelID: "nord-kultur"
                name: "nord-kultur"
                style: regular
                reorder: order
                Component.onCompleted: dropTarget.targeted = true
            }
            // Without names the name shows in the artwork while hovered or focused.
            ChannelTile {
                objectName: "hovered"
                channelID: "a"
                name: "9kino"
                number: 904
                style: withoutNames
            }
        }

        Row {
            spacing: 24

            ChannelTile {
                channelID: "compact"
                name: "Compact"
                number: 3
                logoURL: page.logoURL
                style: compact
            }
            ChannelTile {
                channelID: "large"
                name: "Grosses Kino"
                number: 101
                hasProgramme: true
                programmeTitle: "Der Film am Abend"
                programmeStart: page.now.now - 3000
                programmeStop: page.now.now + 3000
                now: page.now.now
                style: large
            }
            ChannelTile {
                channelID: "large-logo"
                name: "Logo gross"
                logoURL: page.logoURL
                style: large
            }
        }
    }
}
