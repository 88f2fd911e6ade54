import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The plant sensor's block on its home card: its icon on the left and, at the right, the firmware
// or sleep word, or else (online or not) soil moisture and fertility of the last status, each as a
// line with a thin bar.
Item {
    id: block

    required property deviceModel device
    required property SubDataModel liveState

    readonly property bool ota: liveState !== null && liveState.otaStatus === 1
    readonly property bool asleep: liveState !== null && liveState.sleepStatus === 1

    implicitHeight: 45

    PlantReadings {
        id: readings
        liveState: block.liveState
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        HomeIcon {
            objectName: "blockIcon"
            Layout.preferredWidth: 10
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            myIcon: block.device.myIcon
            deviceId: block.device.id // qmllint disable type
        }

        Item {
            Layout.preferredWidth: 15
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "blockState"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: block.ota || block.asleep
                font.pixelSize: 12
                text: block.ota ? qsTr("固件更新") : qsTr("设备休眠")
                color: block.ota ? "#FF1744" : "#00E5FF"
            }

            Column {
                objectName: "blockReadings"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !block.ota && !block.asleep
                spacing: 3
                PlantHomeLine {
                    objectName: "moistureLine"
                    width: parent.width
                    label: qsTr("湿度")
                    available: readings.model.available(1) // soil moisture
                    value: readings.model.sm
                }
                PlantHomeLine {
                    objectName: "fertilityLine"
                    width: parent.width
                    label: qsTr("肥力")
                    available: readings.model.available(2) // fertility
                    value: readings.model.f
                }
            }
        }
    }
}
