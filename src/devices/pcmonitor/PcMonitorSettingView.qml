import QtQuick
import QtQuick.Layouts
import Vandu

// "/sensor/pc_monitor/setting": the PC client's page ("产品百科") and the PC client screen
// ("硬件监测") in one card, then the common settings block without its light, firmware and
// network rows (the route's "hardware" "false"), or for a device shared to the user the
// shared-device block, in a box 700 high.
VPage {
    id: page

    property var custom
    property var hardware
    property var developer

    readonly property SensorController sensor: controller as SensorController
    readonly property var device: sensor ? sensor.device : argument
    readonly property bool shared: device !== undefined && device !== null && device.share === 1

    title: qsTr("设备设置")
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader { title: page.title }

    Flickable {
        id: scroll
        objectName: "settingScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight + 32, height + 1)
        clip: true
        MyCustomScrollBehavior { target: scroll }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 12

            Rectangle {
                objectName: "kindSection"
                Layout.fillWidth: true
                Layout.preferredHeight: kindColumn.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: kindColumn
                    width: parent.width
                    MyList {
                        objectName: "rowProduct"
                        width: parent.width
                        title: qsTr("产品百科")
                        tapHandler: function () { DeviceControllers.openWebPage("pcClientUpdate") }
                    }
                    MyList {
                        objectName: "rowHardware"
                        width: parent.width
                        title: qsTr("硬件监测")
                        tapHandler: function () { Navigator.open("/sensor/pcsw/client_unbind", page.device) }
                    }
                }
            }

            Item {
                objectName: "blockBox"
                Layout.fillWidth: true
                Layout.preferredHeight: 700
                Loader {
                    objectName: "blockLoader"
                    width: parent.width
                    sourceComponent: page.shared ? shareBlock : fullBlock
                }
            }
        }
    }

    // Loaded by a Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
    // qmllint disable unqualified
    Component {
        id: fullBlock
        SettingBlockView {
            objectName: "settingBlock"
            routeId: page.routeId
            argument: page.argument
            custom: page.custom
            hardware: page.hardware
        }
    }
    Component {
        id: shareBlock
        SettingShareBlockView {
            objectName: "settingShareBlock"
            routeId: page.routeId
            argument: page.argument
        }
    }
    // qmllint enable unqualified
}
