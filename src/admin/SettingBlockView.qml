import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The settings every device shares, at the end of each kind's settings screen: name, icon, room
// and sharing (the "custom" section), indicator light, firmware and network information (the
// "hardware" section), the developer entry (developer account only) and unbinding.
//
// A section is shown when its parameter is absent (undefined) or "true"; the PC monitor passes
// hardware "false" and custom "true". Without a controller the block makes its
// SensorSettingController for the screen's route (routeId, argument: the device record).
Item {
    id: block

    property SensorSettingController controller: null
    property int routeId: 0
    property var argument
    property var custom
    property var hardware
    // The open unbind confirmation, if any.
    property MyShowConfirm unbindConfirm: null

    readonly property UserController user: UserController
    readonly property var device: controller ? controller.device : null
    readonly property bool customShown: controller ? controller.sectionShown(custom) : true
    readonly property bool hardwareShown: controller ? controller.sectionShown(hardware) : true
    readonly property bool developerShown: controller !== null && user !== null && user.signedIn
                                           && controller.isDeveloperUid(user.userInfo.uid) // qmllint disable type

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    Component.onCompleted: {
        if (!controller)
            controller = DeviceControllers.settingController(routeId, argument)
    }

    Component { id: renameSheet; DeviceRenameSheet {} }
    Component { id: ledSheet; DeviceLedSheet {} }
    Component {
        id: confirmSheet
        MyShowConfirm {
            id: confirm
            property SensorSettingController controller: null
            objectName: "unbindConfirm"
            confirmText: qsTr("解除绑定")
            destructive: true
            handler: function (sheet) { confirm.controller.deviceUnbind() }
            // Closes once unbound (before the screens under it go); a refusal leaves it open.
            Connections {
                target: confirm.controller
                function onUnbindFinished(unbound) { if (unbound) confirm.close() }
            }
        }
    }

    function openRename() {
        return renameSheet.createObject(block, { controller: block.controller })
    }
    function openLed() {
        return ledSheet.createObject(block, { controller: block.controller })
    }
    function openUnbind() {
        unbindConfirm = confirmSheet.createObject(block, { controller: block.controller })
        return unbindConfirm
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12

        // Customisation
        Rectangle {
            objectName: "customSection"
            visible: block.customShown
            Layout.fillWidth: true
            Layout.preferredHeight: customRows.implicitHeight
            radius: 10
            color: ThemeState.cardColor
            Column {
                id: customRows
                width: parent.width
                MyList {
                    objectName: "rowName"
                    width: parent.width
                    title: qsTr("设备名称")
                    trailingText: block.device ? block.device.deviceName : ""
                    tapHandler: function () { block.openRename() }
                }
                MyList {
                    objectName: "rowIcon"
                    width: parent.width
                    title: qsTr("默认图标")
                    // Loaded by a Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
                    // qmllint disable unqualified
                    trailing: Component {
                        ImageUtilsIcon {
                            name: block.device ? block.device.myIcon : ""
                            size: 30
                        }
                    }
                    // qmllint enable unqualified
                    tapHandler: function () {
                        Navigator.open("/sensor/setting/device_icons", block.device,
                                       function (result) { block.controller.applyIconResult(result) })
                    }
                }
                MyList {
                    objectName: "rowRoom"
                    width: parent.width
                    title: qsTr("位置管理")
                    trailingText: block.device ? (LocaleState.language, LocaleState.roomName(block.device.roomName)) : ""
                    tapHandler: function () {
                        Navigator.open("/home/room/device_bind", block.device,
                                       function (result) { block.controller.applyRoomResult(result) })
                    }
                }
                MyList {
                    objectName: "rowShare"
                    width: parent.width
                    title: qsTr("设备共享")
                    tapHandler: function () { Navigator.open("/sensor/setting/share", block.device) }
                }
            }
        }

        // Hardware
        Rectangle {
            objectName: "hardwareSection"
            visible: block.hardwareShown
            Layout.fillWidth: true
            Layout.preferredHeight: hardwareRows.implicitHeight
            radius: 10
            color: ThemeState.cardColor
            Column {
                id: hardwareRows
                width: parent.width
                MyList {
                    objectName: "rowLed"
                    width: parent.width
                    title: qsTr("指示灯设置")
                    tapHandler: function () { block.openLed() }
                }
                MyList {
                    objectName: "rowOta"
                    width: parent.width
                    title: qsTr("固件升级")
                    tapHandler: function () { Navigator.open("/sensor/setting/ota", block.device) }
                }
                MyList {
                    objectName: "rowNetinfo"
                    width: parent.width
                    title: qsTr("网络信息")
                    tapHandler: function () { Navigator.open("/sensor/setting/netinfo", block.device) }
                }
            }
        }

        // Developer account only
        Rectangle {
            objectName: "developerSection"
            visible: block.developerShown
            Layout.fillWidth: true
            Layout.preferredHeight: developerRow.implicitHeight
            radius: 10
            color: ThemeState.cardColor
            MyList {
                id: developerRow
                objectName: "rowDeveloper"
                width: parent.width
                title: "Developer"
                tapHandler: function () { Navigator.open("/sensor/setting/developer", block.device) }
            }
        }

        Button {
            objectName: "unbindButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: block.width * 0.65
            Layout.topMargin: 8
            text: qsTr("解除绑定")
            font.bold: true
            palette.buttonText: "red"
            onClicked: block.openUnbind()
        }
    }
}
