pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// A card of radio rows: one row per name (with the subtitle of the same index, when given), the
// radio set on the chosen row. A tap on a row reports its index.
Rectangle {
    id: card

    property var names: []
    property var subtitles: []
    property int chosen: -1

    signal picked(int index)

    implicitHeight: rows.implicitHeight
    radius: 10
    color: ThemeState.cardColor

    ColumnLayout {
        id: rows
        width: parent.width
        spacing: 0
        Repeater {
            model: card.names
            delegate: Item {
                id: choice
                required property string modelData
                required property int index
                objectName: card.objectName + "_" + index
                Layout.fillWidth: true
                implicitHeight: Math.max(52, labels.implicitHeight + 16)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 16
                    RadioButton {
                        checked: card.chosen === choice.index
                        focusPolicy: Qt.TabFocus
                        // The ring in the secondary text colour, the dot in the primary colour.
                        palette.base: ThemeState.cardColor
                        palette.light: ThemeState.cardColor
                        palette.mid: ThemeState.subTextColor
                        palette.dark: ThemeState.subTextColor
                        palette.text: ThemeState.primaryColor
                        palette.windowText: ThemeState.primaryColor
                        onClicked: card.picked(choice.index)
                    }
                    ColumnLayout {
                        id: labels
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: choice.modelData
                            color: ThemeState.textColor
                            font.pixelSize: 15
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: card.subtitles.length > choice.index ? card.subtitles[choice.index] : ""
                            color: ThemeState.subTextColor
                            font.pixelSize: 12
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    z: -1
                    onClicked: card.picked(choice.index)
                }
                Rectangle {
                    visible: choice.index < card.names.length - 1
                    anchors.bottom: parent.bottom
                    x: 48
                    width: parent.width - 48
                    height: 1
                    color: ThemeState.dividerColor
                }
            }
        }
    }
}
