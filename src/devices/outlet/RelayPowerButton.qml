import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Vandu

// The big round power button of a relay screen, inside a round card: a white icon on green while
// the switch shows on, a faint icon on dark grey while it shows off. While a command waits for the
// device's confirming status a ring pulses around it.
Item {
    id: root

    property bool on: false
    property bool pending: false
    property real diameter: 140

    signal clicked()

    implicitWidth: diameter + 40
    implicitHeight: diameter + 40

    Rectangle {
        objectName: "powerCard"
        anchors.fill: parent
        radius: width / 2
        color: root.on ? "#66B795" : "#31383E"
    }

    Rectangle {
        objectName: "pendingRing"
        anchors.centerIn: parent
        width: root.diameter + 16
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: "white"
        visible: root.pending
        SequentialAnimation on opacity {
            running: root.pending
            loops: Animation.Infinite
            NumberAnimation { from: 0.9; to: 0.2; duration: 500 }
            NumberAnimation { from: 0.2; to: 0.9; duration: 500 }
        }
    }

    RoundButton {
        id: powerButton
        objectName: "powerButton"
        anchors.centerIn: parent
        width: root.diameter
        height: root.diameter
        background: Rectangle {
            radius: width / 2
            color: root.on ? "#68B693" : "#31383E"
            border.width: powerButton.down ? 2 : 0
            border.color: "#40FFFFFF"
        }
        contentItem: Item {
            IconImage {
                anchors.centerIn: parent
                width: 50
                height: 50
                source: "qrc:/Vandu/assets/images/devices/relay_power.svg"
                color: root.on ? "white" : "#42000000"
            }
        }
        onClicked: root.clicked()
    }
}
