pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization
import Ondivo.ListEditor

// The page "Kategorien": the groups of one area with their eye, own name and place, reordered
// by dragging a row or through a row's menu, and the way back to the provider's order. It starts
// on live TV every time it is made.
FocusScope {
    id: editor

    required property OrganizationModel organization
    // The provider's groups of each area as the catalog models list them; null before any.
    property RowList liveGroups: null
    property RowList movieGroups: null
    property RowList seriesGroups: null
    property int area: GroupArea.Live

    objectName: "categoryEditor"

    function groupsOf(area: int): RowList {
        switch (area) {
        case GroupArea.Movie:
            return editor.movieGroups;
        case GroupArea.Series:
            return editor.seriesGroups;
        }
        return editor.liveGroups;
    }

    PickerCaseRows {
        id: cases
    }

    GroupOrderList {
        id: groups

        objectName: "groupOrder"
        organization: editor.organization
        area: editor.area
        groups: editor.groupsOf(editor.area)
    }

    RowListIDs {
        id: shown

        rows: groups
    }

    DragReorder {
        id: order

        prefix: "ch.zuvo.ondivo.group:"
        ids: shown.ids
    }

    ScrollingForm {
        id: form

        anchors.fill: parent
        focus: true

        FormSection {
            Layout.fillWidth: true

            FormChoiceRow {
                objectName: "areaPicker"
                label: "Bereich"
                options: cases.groupAreaTitles
                currentIndex: cases.groupAreaIndex(editor.area)
                focus: true
                onChosen: index => editor.area = cases.groupAreaAt(index)
            }
        }

        FormSection {
            objectName: "groupSection"
            Layout.fillWidth: true
            header: (groups.count - groups.hiddenCount) + " von " + groups.count + " sichtbar"
            footer: "Auge: ein- oder ausblenden. Zum Ordnen eine Zeile ziehen."

            HintRow {
                objectName: "groupsHint"
                visible: groups.count === 0
                text: "Noch keine Kategorien geladen."
            }

            Repeater {
                model: groups

                EditorRow {
                    id: groupRow

                    required property string rowID
                    required property string title
                    required property string subtitle
                    required property int channelCount
                    required property bool hidden
                    required property bool first
                    required property bool last

                    objectName: "category-" + rowID
                    reorder: order
                    itemID: rowID
                    autoScroll: form.autoScroll
                    previewTitle: title
                    dimmed: hidden
                    onMoved: (source, destination) => groups.moveRows([source], destination)

                    VisibilityToggle {
                        objectName: "eye-" + groupRow.rowID
                        isVisible: !groupRow.hidden
                        onClicked: groups.setHidden(groupRow.rowID, !groupRow.hidden)
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            objectName: "groupName"
                            Layout.fillWidth: true
                            text: groupRow.title
                            font: Theme.bodyMedium
                            color: groupRow.hidden ? Theme.inkSecondary : Theme.ink
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }

                        Text {
                            Layout.fillWidth: true
                            visible: groupRow.subtitle.length > 0
                            text: groupRow.subtitle
                            font: Theme.small
                            color: Theme.inkSecondary
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                    }

                    Text {
                        text: groupRow.channelCount
                        font.family: Theme.monoFontFamily
                        font.pixelSize: Theme.small.pixelSize
                        color: Theme.inkSecondary
                        textFormat: Text.PlainText
                    }

                    SymbolButton {
                        id: actions

                        objectName: "actions-" + groupRow.rowID
                        symbol: "ellipsis.circle"
                        color: Theme.ink
                        accessibleName: "Aktionen"
                        onClicked: menu.openBelow(actions)

                        ContextMenu {
                            id: menu

                            objectName: "groupActions"

                            ContextMenuItem {
                                text: "Umbenennen …"
                                onTriggered: groups.rename(groupRow.rowID)
                            }
                            ContextMenuItem {
                                objectName: "moveUp"
                                text: "Nach oben"
                                enabled: !groupRow.first
                                onTriggered: groups.move(groupRow.rowID, -1)
                            }
                            ContextMenuItem {
                                objectName: "moveDown"
                                text: "Nach unten"
                                enabled: !groupRow.last
                                onTriggered: groups.move(groupRow.rowID, 1)
                            }
                        }
                    }
                }
            }
        }

        FormSection {
            Layout.fillWidth: true
            visible: groups.hasCustomOrder

            FormRow {
                objectName: "resetGroupOrder"
                label: "Reihenfolge des Anbieters wiederherstellen"
                labelColor: Theme.accent
                onActivated: groups.resetOrder()
            }
        }
    }
}
