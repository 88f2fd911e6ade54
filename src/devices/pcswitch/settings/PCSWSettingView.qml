import QtQuick
import QtQuick.Layouts
import Vandu

// "/sensor/pcsw/setting": the card's own entries in two cards (jobs, operation log, product page;
// hardware monitoring and HomeKit, and for the developer account a test sheet that sends the power
// commands at once), then the common settings block, or for a card shared to the user the
// shared-device block, in a box 700 high.
VPage {
    id: page

    readonly property SensorController sensor: controller as SensorController
    readonly property var device: sensor ? sensor.device : argument
    readonly property bool shared: device !== undefined && device !== null && device.share === 1
    readonly property bool developer: PcswSettings.developerSignedIn()

    function openDevTest() {
        return devTestSheet.createObject(page, { sensor: page.sensor })
    }

    title: qsTr("设备设置")
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader { title: page.title }

    Component { id: devTestSheet; PcswDevTestSheet {} }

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
                objectName: "pcswMainSection"
                Layout.fillWidth: true
                Layout.preferredHeight: mainRows.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: mainRows
                    width: parent.width
                    MyList {
                        objectName: "rowJobs"
                        width: parent.width
                        title: qsTr("定时任务")
                        tapHandler: function () { Navigator.open("/sensor/pcsw/scene", page.device) }
                    }
                    MyList {
                        objectName: "rowLog"
                        width: parent.width
                        title: qsTr("操作历史")
                        tapHandler: function () { Navigator.open("/sensor/pcsw/log", page.device) }
                    }
                    MyList {
                        objectName: "rowProduct"
                        width: parent.width
                        title: qsTr("产品百科")
                        tapHandler: function () { PcswSettings.openProductPage(page.device.productName) }
                    }
                }
            }

            Rectangle {
                objectName: "pcswHardwareSection"
                Layout.fillWidth: true
                Layout.preferredHeight: hardwareRows.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: hardwareRows
                    width: parent.width
                    MyList {
                        objectName: "rowClient"
                        width: parent.width
                        title: qsTr("硬件监测")
                        tapHandler: function () { Navigator.open("/sensor/pcsw/client_unbind", page.device) }
                    }
                    MyList {
                        objectName: "rowHomekit"
                        width: parent.width
                        title: "HomeKit"
                        tapHandler: function () { Navigator.open("/sensor/pcsw/homekit", page.device) }
                    }
                    MyList {
                        objectName: "rowDevTest"
                        width: parent.width
                        visible: page.developer
                        height: visible ? implicitHeight : 0
                        title: "Dev test"
                        tapHandler: function () { page.openDevTest() }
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
