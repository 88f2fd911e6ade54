import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// One line of the plant sensor's home block, as the PC load lines are drawn: the label in grey,
// the percentage in the digital font and a 2-pixel bar of it in the primary colour; "--" and no
// bar while the reading is not available.
Item {
    id: line

    property string label: ""
    property int value: 0
    property bool available: false

    implicitHeight: row.implicitHeight + 4

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4
        Label {
            objectName: "lineLabel"
            Layout.fillWidth: true
            text: line.label
            font.pixelSize: 12
            color: "grey"
            elide: Text.ElideRight
        }
        Label {
            objectName: "lineValue"
            text: line.available ? String(line.value) : "--"
            font.family: ThemeState.digiFontFamily
            font.pixelSize: 14
            color: ThemeState.textColor
        }
        Label {
            text: " %"
            font.pixelSize: 12
            color: ThemeState.textColor
            visible: line.available
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        color: ThemeState.dividerColor
        Rectangle {
            objectName: "lineBar"
            height: parent.height
            width: line.available ? parent.width * Math.max(0, Math.min(100, line.value)) / 100 : 0
            color: ThemeState.primaryColor
        }
    }
}
