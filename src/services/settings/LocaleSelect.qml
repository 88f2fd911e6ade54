pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vandu

// The language list of the settings screen: one row per choice of localesList; the row of the
// stored choice is drawn selected (white on the primary colour). A tap stores and applies the
// choice, then closes the sheet the list is shown in.
Item {
    id: root

    property var sheet: null
    property LocaleController controller: LocaleController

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
                model: LocaleState.localesList
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    readonly property bool selected: LocaleState.canonicalString(modelData.locale) === LocaleState.localeString
                    objectName: "localeRow_" + modelData.locale
                    x: 16
                    width: column.width - 32
                    height: 48
                    radius: 8
                    color: selected ? ThemeState.primaryColor : ThemeState.chipColor

                    Label {
                        anchors.centerIn: parent
                        text: row.modelData.titleIsKey ? qsTr(row.modelData.title) : row.modelData.title
                        color: row.selected ? "white" : ThemeState.textColor
                        font.pixelSize: 15
                        font.bold: row.selected
                    }
                    TapHandler {
                        onTapped: {
                            if (root.controller)
                                root.controller.changeLocale(row.modelData.locale)
                            if (root.sheet)
                                root.sheet.close()
                        }
                    }
                }
            }
        }
    }
}
