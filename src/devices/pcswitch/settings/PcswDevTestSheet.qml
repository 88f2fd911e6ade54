import QtQuick
import QtQuick.Layouts
import Vandu

// The developer's test sheet ("功能测试"): four buttons that send the power commands at once,
// without asking: power on 2, shut down 1, restart 3, force off 4.
MyShowModalBottomSheet {
    id: sheet

    property SensorController sensor: null

    objectName: "pcswDevTestSheet"
    title: "功能测试"
    sheetHeight: 170

    // Loaded by the sheet's Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
    // qmllint disable unqualified
    content: Component {
        Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                spacing: 10
                Repeater {
                    model: [
                        { key: "开机", code: 2, name: "devTestOn" },
                        { key: "关机", code: 1, name: "devTestOff" },
                        { key: "重启", code: 3, name: "devTestRestart" },
                        { key: "强制关机", code: 4, name: "devTestForce" }
                    ]
                    delegate: PrimaryButton {
                        required property var modelData
                        objectName: modelData.name
                        Layout.fillWidth: true
                        text: qsTr(modelData.key)
                        font.pixelSize: 14
                        onClicked: {
                            if (sheet.sensor)
                                sheet.sensor.computerAction(modelData.code)
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
