pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The theme list of the settings screen: one row per choice of themeList with its icon, title and
// subtitle; the row of the current theme mode is drawn selected. A tap hands the choice to the
// theme controller, which stores it, applies it and closes the sheet.
Item {
    id: root

    property var sheet: null
    property ThemeController controller: ThemeController

    implicitHeight: column.implicitHeight

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        MyCustomScrollBehavior { target: scroller }

        Column {
            id: column
            width: parent.width
            topPadding: 4
            bottomPadding: 8
            spacing: 6

            Repeater {
                model: ThemeState.themeList
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    readonly property bool selected: modelData.mode === ThemeState.themeMode
                    objectName: "themeRow_" + modelData.code
                    x: 16
                    width: column.width - 32
                    height: 56
                    radius: 8
                    color: selected ? ThemeState.primaryColor : ThemeState.chipColor

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 14
                        Label {
                            text: row.modelData.icon
                            font.pixelSize: 22
                            color: row.selected ? "white" : ThemeState.iconColor
                        }
                        Column {
                            Layout.fillWidth: true
                            Label {
                                text: qsTr(row.modelData.title)
                                font.pixelSize: 15
                                font.bold: row.selected
                                color: row.selected ? "white" : ThemeState.textColor
                            }
                            Label {
                                width: parent.width
                                text: qsTr(row.modelData.subtitle)
                                font.pixelSize: 11
                                elide: Text.ElideRight
                                color: row.selected ? "#E6FFFFFF" : ThemeState.subTextColor
                            }
                        }
                        Label {
                            visible: row.selected
                            text: "✓"
                            font.pixelSize: 16
                            color: "white"
                        }
                    }
                    TapHandler {
                        onTapped: {
                            if (root.controller)
                                root.controller.changeThemeMode(row.modelData, root.sheet)
                            else if (root.sheet)
                                root.sheet.close()
                        }
                    }
                }
            }
        }
    }
}
