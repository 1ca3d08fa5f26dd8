pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Settings
import Ondivo.Organization
import Ondivo.ListEditor

// The page "Jetzt": the look of the channel tiles with a preview that follows it, and the rows
// of the start page with their eye and order, reordered by dragging a row, with the way back to
// the standard layout. Every change is one change of the settings, which save themselves.
FocusScope {
    id: editor

    required property SettingsModel settings

    readonly property list<string> sampleNames: ["SRF 1", "Das Erste", "Arte"]

    objectName: "homeLayoutEditor"

    PickerCaseRows {
        id: cases
    }

    ChannelTileStyle {
        id: tileStyle

        showsNames: editor.settings.showsChannelNames
        size: editor.settings.tileSize
    }

    RowListIDs {
        id: shown

        rows: editor.settings.homeSectionRows
    }

    DragReorder {
        id: order

        prefix: "ch.zuvo.ondivo.home:"
        ids: shown.ids
    }

    ScrollingForm {
        id: form

        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true
            header: "Senderkacheln"
            footer: "Ohne Namen erscheint der Name nur, wenn eine Kachel ausgewählt ist."

            Flickable {
                id: preview

                objectName: "tilePreview"
                width: parent.width
                height: tiles.height
                contentWidth: tiles.width
                contentHeight: tiles.height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Accessible.ignored: true

                Row {
                    id: tiles

                    leftPadding: Theme.layout.cardPadding
                    rightPadding: Theme.layout.cardPadding
                    topPadding: 10
                    bottomPadding: 10
                    spacing: 20

                    Repeater {
                        model: editor.sampleNames

                        Column {
                            id: sample

                            required property string modelData

                            objectName: "previewTile"
                            spacing: 8

                            ChannelArtwork {
                                objectName: "previewArtwork"
                                width: tileStyle.artworkWidth
                                height: tileStyle.artworkHeight
                                name: sample.modelData
                                progress: 0.4
                                cornerRadius: 12

                                // A critically damped spring of half a second.
                                Behavior on width {
                                    enabled: !Theme.reduceMotion
                                    NumberAnimation {
                                        duration: 500
                                        easing.type: Easing.OutCubic
                                    }
                                }
                                Behavior on height {
                                    enabled: !Theme.reduceMotion
                                    NumberAnimation {
                                        duration: 500
                                        easing.type: Easing.OutCubic
                                    }
                                }
                            }

                            Text {
                                objectName: "previewName"
                                visible: editor.settings.showsChannelNames
                                text: sample.modelData
                                font: Theme.bodyMedium
                                color: Theme.ink
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }

            FormSwitchRow {
                objectName: "namesSwitch"
                label: "Sendernamen unter den Kacheln"
                checked: editor.settings.showsChannelNames
                focus: true
                onToggled: checked => editor.settings.showsChannelNames = checked
            }

            FormChoiceRow {
                objectName: "tileSizePicker"
                label: "Kachelgrösse"
                options: cases.tileSizeTitles
                currentIndex: cases.tileSizeIndex(editor.settings.tileSize)
                onChosen: index => editor.settings.tileSize = cases.tileSizeAt(index)
            }
        }

        FormSection {
            objectName: "homeRowsSection"
            Layout.fillWidth: true
            header: "Reihen der Startseite"
            footer: "Auge: Reihe ein- oder ausblenden. Zum Ordnen eine Zeile ziehen."

            Repeater {
                model: editor.settings.homeSectionRows

                EditorRow {
                    id: sectionRow

                    required property string rowID
                    required property string title
                    required property string symbolName
                    required property bool hidden

                    objectName: "home-" + rowID
                    reorder: order
                    itemID: rowID
                    autoScroll: form.autoScroll
                    previewTitle: title
                    dimmed: hidden
                    onMoved: (source, destination) => editor.settings.moveHomeSections([source], destination)

                    VisibilityToggle {
                        objectName: "eye-" + sectionRow.rowID
                        isVisible: !sectionRow.hidden
                        onClicked: editor.settings.toggleHomeSection(sectionRow.rowID)
                    }

                    Item {
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 22

                        Icon {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            symbol: sectionRow.symbolName
                            color: Theme.inkSecondary
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        text: sectionRow.title
                        font: Theme.bodyMedium
                        color: sectionRow.hidden ? Theme.inkSecondary : Theme.ink
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
            }
        }

        FormSection {
            Layout.fillWidth: true
            visible: !editor.settings.isStandardHomeLayout

            FormRow {
                objectName: "resetHomeLayout"
                label: "Standard-Aufbau wiederherstellen"
                labelColor: Theme.accent
                onActivated: editor.settings.resetHomeLayout()
            }
        }
    }
}
