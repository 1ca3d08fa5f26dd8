pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondivo.Theme
import Ondivo.Shared
import Ondivo.Organization

// "Favoriten & Ordner": the whole organisation of one profile at a glance. The favourites with
// their moves, the folders (a row pushes the folder editor onto the page's stack), the user's
// order of the groups of each area that has at least two, and everything hidden with the way
// back. Every list is read from the organization model, which is read again whenever the page
// is shown; every change is one of its operations, names go through its name sheet.
FocusScope {
    id: page

    required property OrganizationModel organization
    // The provider's groups of each area as the catalog models list them; null for an area the
    // settings have none of.
    property RowList liveGroups: null
    property RowList movieGroups: null
    property RowList seriesGroups: null
    // The navigation that the folder editor is pushed onto: the stack the page is on.
    property T.StackView navigator: T.StackView.view

    readonly property string title: "Favoriten & Ordner"
    // False where the host's own bar already shows the title and the way back.
    property bool showsHeader: true

    objectName: "organizationSettings"

    function groupsOf(area: int): RowList {
        switch (area) {
        case GroupArea.Live:
            return page.liveGroups;
        case GroupArea.Movie:
            return page.movieGroups;
        case GroupArea.Series:
            return page.seriesGroups;
        }
        return null;
    }

    function openFolder(folderID: string) {
        if (page.navigator)
            page.navigator.push(Qt.resolvedUrl("FolderEditor.qml"), {
                "organization": page.organization,
                "folderID": folderID,
                "showsHeader": page.showsHeader
            });
    }

    Component.onCompleted: if (page.visible) page.organization.reloadNow()
    onVisibleChanged: if (page.visible) page.organization.reloadNow()

    ThemeBackground {}

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Theme.layout.spacingLarge
        spacing: Theme.layout.spacingMedium

        PageHeader {
            Layout.fillWidth: true
            Layout.maximumWidth: 760
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: Theme.layout.spacingLarge
            Layout.rightMargin: Theme.layout.spacingLarge
            visible: page.showsHeader
            title: page.title
            stack: page.navigator
        }

        ScrollingForm {
            id: form

            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true

            FormSection {
                objectName: "favoritesSection"
                Layout.fillWidth: true
                header: "Favoriten"

                HintRow {
                    objectName: "favoritesHint"
                    visible: page.organization.favoriteRows.count === 0
                    text: "Noch keine Favoriten. Klicke mit der rechten Maustaste auf einen Sender (Tastatur: Menütaste) und wähle «Zu Favoriten»."
                }

                Repeater {
                    model: page.organization.favoriteRows

                    FormRow {
                        id: favoriteRow

                        required property string rowID
                        required property string title

                        objectName: "favorite-" + rowID
                        label: title
                        onActivated: favoriteActions.open()

                        ActionsMenuButton {
                            id: favoriteActions

                            ContextMenuItem {
                                text: "Nach oben"
                                onTriggered: page.organization.moveFavorite(favoriteRow.rowID, -1)
                            }
                            ContextMenuItem {
                                text: "Nach unten"
                                onTriggered: page.organization.moveFavorite(favoriteRow.rowID, 1)
                            }
                            ContextMenuItem {
                                text: "Aus Favoriten entfernen"
                                destructive: true
                                onTriggered: page.organization.toggleFavorite(favoriteRow.rowID)
                            }
                        }
                    }
                }
            }

            FormSection {
                Layout.fillWidth: true
                header: "Ordner"

                Repeater {
                    model: page.organization.folderRows

                    FormRow {
                        id: folderRow

                        required property string rowID
                        required property string title

                        objectName: "folder-" + rowID
                        label: title
                        showsChevron: true
                        onActivated: page.openFolder(folderRow.rowID)
                    }
                }

                FormRow {
                    objectName: "newFolder"
                    label: "Ordner anlegen …"
                    labelColor: Theme.accent
                    onActivated: page.organization.startNewFolder("")
                }
            }

            Repeater {
                model: [GroupArea.Live, GroupArea.Movie, GroupArea.Series]

                FormSection {
                    id: orderSection

                    required property int modelData
                    readonly property RowList groups: page.groupsOf(modelData)

                    objectName: "orderSection-" + modelData
                    Layout.fillWidth: true
                    visible: groups !== null && groups.count >= 2
                    header: "Reihenfolge: " + Titles.groupArea(modelData)

                    GroupOrderList {
                        id: order

                        organization: page.organization
                        area: orderSection.modelData
                        groups: orderSection.groups
                    }

                    Repeater {
                        model: order

                        FormRow {
                            id: groupRow

                            required property string rowID
                            required property string title

                            objectName: "group-" + orderSection.modelData + "-" + rowID
                            label: title
                            onActivated: groupActions.open()

                            ActionsMenuButton {
                                id: groupActions

                                ContextMenuItem {
                                    text: "Nach oben"
                                    onTriggered: order.move(groupRow.rowID, -1)
                                }
                                ContextMenuItem {
                                    text: "Nach unten"
                                    onTriggered: order.move(groupRow.rowID, 1)
                                }
                            }
                        }
                    }

                    FormRow {
                        objectName: "resetOrder-" + orderSection.modelData
                        visible: order.hasCustomOrder
                        label: "Reihenfolge des Anbieters wiederherstellen"
                        labelColor: Theme.accent
                        onActivated: order.resetOrder()
                    }
                }
            }

            FormSection {
                Layout.fillWidth: true
                header: "Ausgeblendet"

                HiddenItemList {
                    id: hidden

                    organization: page.organization
                }

                HintRow {
                    objectName: "hiddenHint"
                    visible: hidden.count === 0
                    text: "Nichts ausgeblendet."
                }

                Repeater {
                    model: hidden

                    FormRow {
                        id: hiddenRow

                        required property string rowID
                        required property string title

                        objectName: "hidden-" + rowID
                        label: title
                        onActivated: hidden.unhide(hiddenRow.rowID)

                        RowButton {
                            objectName: "unhide-" + hiddenRow.rowID
                            text: "Einblenden"
                            onClicked: hidden.unhide(hiddenRow.rowID)
                        }
                    }
                }
            }
        }
    }
}
