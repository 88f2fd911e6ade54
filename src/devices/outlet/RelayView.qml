import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// The screen of a one-relay device (outlet and wall switch alike; the controller carries what
// differs): green while the switch shows on (for the outlet only while also online), dark grey
// otherwise. Under the title the strip with icon, state line and Wi-Fi strength; then, inside a
// pull-to-refresh frame (a pull asks the device for its state), the big power button while the
// device is online or its offline card; while online a bar of switch, countdown and timer.
VPage {
    id: page

    readonly property RelayController relay: controller as RelayController
    readonly property var device: relay ? relay.device : null
    readonly property color screenColor: relay && relay.screenOn ? "#55AE8D" : "#22272D"

    title: device ? device.deviceName : ""
    background: Rectangle { color: page.screenColor }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: page.screenColor }
        FlatToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 4
            text: "‹"
            font.pixelSize: 24
            palette.buttonText: "white"
            Accessible.name: qsTr("返回")
            onClicked: Navigator.back()
        }
        Label {
            anchors.centerIn: parent
            width: parent.width - 120
            horizontalAlignment: Text.AlignHCenter
            text: page.title
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 17
            color: "white"
        }
        FlatToolButton {
            objectName: "settingsButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("设备设置")
            ToolTip.text: page.title
            ToolTip.visible: hovered && page.title !== ""
            contentItem: Item {
                IconImage {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    source: "qrc:/Vandu/assets/images/devices/device_gear.svg"
                    color: "white"
                }
            }
            onClicked: Navigator.open(page.relay.settingRoute, page.device)
        }
    }

    footer: RelayBottomBar {
        objectName: "bottomBar"
        relay: page.relay
        visible: page.relay !== null && page.relay.online
        height: visible ? implicitHeight : 0
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RelayStateStrip {
            objectName: "stateStrip"
            Layout.fillWidth: true
            relay: page.relay
        }

        TipsBar {
            objectName: "weakSignal"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: page.relay !== null && page.relay.online && page.relay.wifiLevel > 0 && page.relay.wifiLevel < 3
            text: qsTr("wifi信号弱提示")
            color: "#33FFFFFF"
        }

        RefreshList {
            id: list
            objectName: "refreshList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: 1
            onRefreshRequested: page.relay.getMessage(page.relay.refreshController)
            // Loaded by a Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
            // qmllint disable unqualified
            delegate: Item {
                width: list.width
                height: Math.max(page.height / 2, body.implicitHeight + 20)
                Loader {
                    id: body
                    anchors.centerIn: parent
                    width: parent.width - 32
                    sourceComponent: page.relay && page.relay.online ? powerBox : offlineBox
                }
            }
            Connections {
                target: page.relay ? page.relay.refreshController : null
                function onRefreshFinished(success) { list.finishRefresh(success) }
            }
        }
    }

    Component {
        id: powerBox
        Item {
            implicitHeight: button.implicitHeight
            RelayPowerButton {
                id: button
                anchors.horizontalCenter: parent.horizontalCenter
                on: page.relay.shownOn
                pending: page.relay.pending
                onClicked: page.relay.toggle()
            }
        }
    }

    Component {
        id: offlineBox
        DeviceOfflineView {
            objectName: "offlineCard"
            ota: page.relay !== null && page.relay.otaStatus
            sleep: page.relay !== null && page.relay.sleeping
        }
    }
            // qmllint enable unqualified
}
