import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The PC monitor's block on its home card: the device icon, a gap and, at the right, the state.
// Offline it says so; online it shows the loads of the latest message, with the disk when the
// message carries one. There is no power button: the PC client cannot switch a PC on.
Item {
    id: root

    required property deviceModel device
    required property SubDataModel liveState
    required property HomeController controller

    // Re-read at every message for the device (the rule keeps the summary in the controller).
    readonly property var view: {
        if (root.liveState) {
            root.liveState.latestMsg // qmllint disable type
            root.liveState.onStatus
        }
        return PcMonitorHome.view(root.controller, root.liveState)
    }
    readonly property string mode: view.mode

    implicitHeight: 45

    RowLayout {
        anchors.fill: parent
        spacing: 0

        HomeIcon {
            Layout.preferredWidth: root.width * 10 / 30
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            myIcon: root.device.myIcon
            deviceId: root.device.id // qmllint disable type
        }
        Item { Layout.preferredWidth: root.width * 5 / 30 }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "offlineText"
                visible: root.mode === "offline"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("设备已离线")
                font.pixelSize: 12
                color: PcswTone.grey
            }

            SensorPCSWHomeLoadBlock {
                objectName: "loadBlock"
                visible: root.mode === "load"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                loads: [["CPU", root.view.cpu], ["RAM", root.view.ram]]
            }

            SensorPCSWHomeLoadHDDBlock {
                objectName: "loadHddBlock"
                visible: root.mode === "loadHdd"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                loads: [["CPU", root.view.cpu], ["RAM", root.view.ram],
                        ["HDD", [root.view.hddLoad, root.view.hddTotalMb, root.view.hddWarn]]]
            }
        }
    }
}
