import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The settings of a device shared to the user, in place of the full settings block: one card with
// the device's name (tap: the rename sheet, which goes to the shared device's own update call) and
// its icon (tap: choose another). Nothing else: no room, sharing, light, firmware, network,
// developer or unbinding entries. Without a controller the block makes its SensorSettingController
// for the screen's route, as the full block does.
Item {
    id: block

    property SensorSettingController controller: null
    property int routeId: 0
    property var argument
    readonly property var device: controller ? controller.device : null

    implicitWidth: 360
    implicitHeight: card.height

    Component.onCompleted: {
        if (!controller)
            controller = DeviceControllers.settingController(routeId, argument)
    }

    Component { id: renameSheet; DeviceRenameSheet {} }

    function openRename() {
        return renameSheet.createObject(block, { controller: block.controller })
    }

    Rectangle {
        id: card
        objectName: "shareSection"
        width: parent.width
        height: rows.implicitHeight
        radius: 10
        color: ThemeState.cardColor
        Column {
            id: rows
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
        }
    }
}
