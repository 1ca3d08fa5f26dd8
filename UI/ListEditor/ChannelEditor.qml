pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.ListEditor

// The page "Sender": the favourites or the channels of one live group, each with its eye, star
// and pencil, reordered by dragging a row. It starts on the favourites every time it is made.
FocusScope {
    id: editor

    required property OrganizationModel organization
    // The live groups as the live model lists them.
    property RowList groups: null

    objectName: "channelEditor"

    ChannelEditorModel {
        id: channels

        objectName: "channelEditorModel"
        organization: editor.organization
        groups: editor.groups
    }

    RowListIDs {
        id: shown

        rows: channels
    }

    DragReorder {
        id: order

        ids: shown.ids
    }

    ScrollingForm {
        id: form

        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true

            FormChoiceRow {
                objectName: "sourcePicker"
                label: "Liste"
                options: channels.sourceTitles
                currentIndex: channels.sourceIndex
                focus: true
                onChosen: index => channels.chooseSource(index)
            }
        }

        FormSection {
            objectName: "channelSection"
            Layout.fillWidth: true
            header: channels.visibleCount + " von " + channels.count + " sichtbar"
            footer: "Auge: Sender ein- oder ausblenden. Stern: Favorit. Zum Ordnen eine Zeile ziehen – oder in den Reihen eine Kachel auf eine andere ziehen."

            HintRow {
                objectName: "channelMessage"
                visible: channels.message.length > 0
                text: channels.message
            }

            Repeater {
                model: channels

                EditorRow {
                    id: channelRow

                    required property string rowID
                    required property string title
                    required property string subtitle
                    required property string image
                    required property bool hidden
                    required property bool favorite

                    objectName: "channel-" + rowID
                    reorder: order
                    itemID: rowID
                    autoScroll: form.autoScroll
                    previewTitle: title
                    verticalPadding: 2
                    dimmed: hidden
                    dimmedOpacity: 0.55
                    onMoved: (source, destination) => channels.moveRows([source], destination)

                    VisibilityToggle {
                        objectName: "eye-" + channelRow.rowID
                        isVisible: !channelRow.hidden
                        onClicked: channels.setHidden(channelRow.rowID, !channelRow.hidden)
                    }

                    ChannelArtwork {
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 36
                        logoURL: channelRow.image
                        name: channelRow.title
                        cornerRadius: 6
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            objectName: "channelName"
                            Layout.fillWidth: true
                            text: channelRow.title
                            font: Theme.bodyMedium
                            color: Theme.ink
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }

                        Text {
                            Layout.fillWidth: true
                            visible: channelRow.subtitle.length > 0
                            text: channelRow.subtitle
                            font: Theme.small
                            color: Theme.inkSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }

                    SymbolButton {
                        objectName: "star-" + channelRow.rowID
                        symbol: channelRow.favorite ? "star.fill" : "star"
                        color: channelRow.favorite ? Theme.orange : Theme.inkSecondary
                        accessibleName: channelRow.favorite ? "Aus Favoriten entfernen" : "Zu Favoriten"
                        onClicked: channels.toggleFavorite(channelRow.rowID)
                    }

                    SymbolButton {
                        objectName: "rename-" + channelRow.rowID
                        symbol: "pencil"
                        color: Theme.ink
                        accessibleName: "Sender umbenennen"
                        onClicked: channels.rename(channelRow.rowID)
                    }
                }
            }
        }

        FormSection {
            Layout.fillWidth: true
            visible: channels.showsUnhideAll

            FormRow {
                objectName: "unhideAll"
                label: "Alle Sender dieser Kategorie einblenden"
                labelColor: Theme.accent
                onActivated: channels.unhideAll()
            }
        }
    }
}
