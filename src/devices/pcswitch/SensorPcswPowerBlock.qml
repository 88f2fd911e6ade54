import QtQuick
import QtQuick.Controls
import Vandu

// The power area of the PC switch screen, shown while the PC client is not reporting. With the
// card online: one large power button, in the primary colour while the PC is on and grey while it
// is off, asking to shut down or to power on. With the card offline: the HomeKit bar for a
// HomeKit-mode "pcSw3", then the offline notice (firmware update, asleep or offline).
Item {
    id: root

    property PCSWController pc: null
    signal confirmRequested(string label, int code)

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 16
        visible: root.pc && !root.pc.online

        TipsBar {
            objectName: "homekitBar"
            visible: root.pc && root.pc.device.mode === "homekit" && root.pc.device.productName === "pcSw3"
            width: parent.width
            color: PcswTone.deepOrange
            textColor: "white"
            text: qsTr("HomeKit 模式")
            tapHandler: function () { Navigator.open("/sensor/pcsw/homekit", root.pc.device) }
        }
        DeviceOfflineView {
            objectName: "offlineNotice"
            width: parent.width
            ota: root.pc ? root.pc.otaStatus : false
            sleep: root.pc ? root.pc.sleeping : false
        }
    }

    RoundButton {
        id: power
        objectName: "bigPowerButton"
        visible: root.pc && root.pc.online
        anchors.centerIn: parent
        width: 140; height: 140
        padding: 0
        icon.source: "qrc:/Vandu/assets/images/pcsw_power.svg"
        icon.width: 50; icon.height: 50
        icon.color: "white"
        Accessible.name: root.pc && root.pc.pcOn ? qsTr("关机") : qsTr("开机")
        background: Rectangle {
            radius: 70
            color: root.pc && root.pc.pcOn ? ThemeState.primaryColor : PcswTone.grey
            opacity: power.pressed ? 0.75 : 1
            border.width: power.visualFocus ? 3 : 0
            border.color: ThemeState.textColor
        }
        onClicked: {
            var on = root.pc.pcOn
            root.confirmRequested(on ? qsTr("关机") : qsTr("开机"), on ? 1 : 2)
        }
    }
}
