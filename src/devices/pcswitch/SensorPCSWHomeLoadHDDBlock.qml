pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vandu

// Three PC loads on the home card: two small rings (CPU, RAM), the disk line "HDD" with the disk
// total, a 2-pixel bar of the disk load, and a badge dot when the disk reports warnings.
Item {
    id: root

    // [["CPU", load], ["RAM", load], ["HDD", [disk load, disk total in MB, warnings]]]
    property var loads: []
    readonly property var disk: loads.length > 2 ? loads[2][1] : [0, 0, 0]
    readonly property real diskFraction: (disk[0] || 0) / 100
    readonly property int warnings: disk.length > 2 ? (disk[2] || 0) : 0

    implicitHeight: 45

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 3
        Row {
            anchors.right: parent.right
            spacing: 6
            PcswLoadRing {
                objectName: "ringCPU"
                fraction: root.loads.length > 0 ? root.loads[0][1] / 100 : 0
                label: "CPU"
            }
            PcswLoadRing {
                objectName: "ringRAM"
                fraction: root.loads.length > 1 ? root.loads[1][1] / 100 : 0
                label: "RAM"
            }
        }
        Label {
            objectName: "hddLine"
            anchors.right: parent.right
            text: "HDD " + NumberUtils.toGB(root.disk[1] || 0, 0)
            font.pixelSize: 10
            color: PcswTone.grey
        }
        Rectangle {
            width: parent.width
            height: 2
            radius: 1
            color: ThemeState.dividerColor
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, root.diskFraction))
                height: 2
                radius: 1
                color: PcswTone.of(PcswHome.loadTone(root.diskFraction))
            }
        }
    }
    Rectangle {
        objectName: "diskBadge"
        visible: root.warnings > 0
        width: 7; height: 7; radius: 3.5
        color: PcswTone.red
        anchors.right: parent.right
        anchors.top: parent.top
    }
}
