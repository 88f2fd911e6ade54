import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The settings screen of a device kind ("设备设置"): the kind's own rows in one card, then the
// common settings block, or for a device shared to the user the shared-device block, in a box 700
// high. The whole screen scrolls even when it fits. A kind screen sets which rows it has:
//   sceneRoute        "定时任务" opens the device's job list (empty: no row)
//   homekitRow        "HomeKit" opens the HomeKit screen
//   productPage       "产品百科" opens the maker's page of that configured name (empty: no row)
//   kindRowsWhenShared whether the kind's rows stay for a device shared to the user
VPage {
    id: page

    property string sceneRoute: ""
    property bool homekitRow: false
    property string productPage: ""
    property bool kindRowsWhenShared: false

    readonly property SensorController sensor: controller as SensorController
    readonly property var device: sensor ? sensor.device : argument
    readonly property bool shared: device !== undefined && device !== null && device.share === 1
    readonly property bool kindRows: !shared || kindRowsWhenShared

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
                visible: page.kindRows && (jobRow.visible || homekit.visible || product.visible)
                Layout.fillWidth: true
                Layout.preferredHeight: kindColumn.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: kindColumn
                    width: parent.width
                    MyList {
                        id: jobRow
                        objectName: "rowJobs"
                        width: parent.width
                        visible: page.sceneRoute !== ""
                        height: visible ? implicitHeight : 0
                        title: qsTr("定时任务")
                        tapHandler: function () { Navigator.open(page.sceneRoute, page.device) }
                    }
                    MyList {
                        id: homekit
                        objectName: "rowHomekit"
                        width: parent.width
                        visible: page.homekitRow
                        height: visible ? implicitHeight : 0
                        title: "HomeKit"
                        tapHandler: function () { Navigator.open("/sensor/pcsw/homekit", page.device) }
                    }
                    MyList {
                        id: product
                        objectName: "rowProduct"
                        width: parent.width
                        visible: page.productPage !== ""
                        height: visible ? implicitHeight : 0
                        title: qsTr("产品百科")
                        tapHandler: function () { DeviceControllers.openWebPage(page.productPage) }
                    }
                }
            }

            Item {
                objectName: "blockBox"
                Layout.fillWidth: true
                Layout.preferredHeight: 700
                Loader {
                    id: blockLoader
                    objectName: "blockLoader"
                    width: parent.width
                    sourceComponent: page.shared ? shareBlock : fullBlock
                }
            }
        }
    }

    // Qt 6.4's Loader gives a loaded component a context of its own, so the blocks below cannot be
    // bound components; the ids they read are this file's own.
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
