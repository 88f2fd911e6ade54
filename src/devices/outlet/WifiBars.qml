pragma ComponentBehavior: Bound

import QtQuick
import Vandu

// A four-level Wi-Fi strength icon: `level` bars of four (1 to 4) drawn in `color`, the rest faint.
Item {
    id: root

    property int level: 0
    property color color: "white"

    implicitWidth: 22
    implicitHeight: 18

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2
        Repeater {
            model: 4
            Rectangle {
                required property int index
                objectName: "wifiBar" + index
                width: 4
                height: root.height * (index + 1) / 4
                anchors.bottom: parent.bottom
                radius: 1
                color: root.color
                opacity: index < root.level ? 1 : 0.3
            }
        }
    }
}
