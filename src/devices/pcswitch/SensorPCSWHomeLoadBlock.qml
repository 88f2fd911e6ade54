pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// Two PC loads on the home card, CPU first: the label in grey, the figure in the digital font and
// " %", and under each line a 2-pixel bar of load / 100 in the primary colour.
Item {
    id: root

    // [["CPU", load], ["RAM", load]]
    property var loads: []

    implicitHeight: 45

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 2
        Repeater {
            model: root.loads
            delegate: Column {
                id: line
                required property var modelData
                width: parent.width
                spacing: 1
                Row {
                    anchors.right: parent.right
                    spacing: 4
                    Label {
                        anchors.baseline: figure.baseline
                        text: line.modelData[0]
                        font.pixelSize: 12
                        color: PcswTone.grey
                    }
                    Label {
                        id: figure
                        objectName: "load_" + line.modelData[0]
                        text: Number(line.modelData[1]).toFixed(1)
                        font.family: ThemeState.digiFontFamily
                        font.pixelSize: 14
                        color: ThemeState.textColor
                    }
                    Label {
                        anchors.baseline: figure.baseline
                        text: " %"
                        font.pixelSize: 10
                        color: PcswTone.grey
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 2
                    radius: 1
                    color: ThemeState.dividerColor
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, line.modelData[1] / 100))
                        height: 2
                        radius: 1
                        color: ThemeState.primaryColor
                    }
                }
            }
        }
    }
}
