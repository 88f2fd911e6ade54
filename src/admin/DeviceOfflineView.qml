import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The status card a device screen shows in place of its controls while the device is not online.
// Four variants: offline (the default), firmware update in progress, asleep, remote client offline;
// with more than one set, the firmware update wins over asleep, asleep over the remote client and
// that over plain offline.
Rectangle {
    id: card

    property bool ota: false
    property bool sleep: false
    property bool remoteOffline: false
    readonly property string variant: DeviceControllers.offlineVariant(ota, sleep, remoteOffline)

    implicitWidth: parent ? parent.width : 360
    implicitHeight: lines.implicitHeight + 40
    radius: 10
    color: ThemeState.cardColor

    ColumnLayout {
        id: lines
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 20
        spacing: 8

        Label {
            objectName: "offlineTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 20
            font.bold: true
            color: ThemeState.textColor
            text: card.variant === "ota" ? qsTr("设备正在更新固件")
                  : card.variant === "sleep" ? qsTr("设备正在休眠")
                  : card.variant === "remote" ? qsTr("远程客户端已离线")
                  : qsTr("设备已离线")
        }
        Label {
            objectName: "offlineLine"
            Layout.fillWidth: true
            visible: card.variant === "offline" || card.variant === "sleep"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: ThemeState.textColor
            text: card.variant === "sleep" ? qsTr("唤醒设备") : qsTr("请检查")
        }
        Label {
            objectName: "offlineHint"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: ThemeState.subTextColor
            text: card.variant === "ota" ? qsTr("设备正在更新固件提示")
                  : card.variant === "sleep" ? qsTr("唤醒设备提示")
                  : card.variant === "remote" ? qsTr("远程客户端离线提示")
                  : qsTr("检查离线提示")
        }
    }
}
