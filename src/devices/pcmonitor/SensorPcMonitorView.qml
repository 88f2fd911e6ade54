import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// "/sensor/pc_monitor": the PC monitor's screen, on the PC switch's controller with the monitor's
// fold. Under the title the strip with icon and state line; then, inside a pull-to-refresh frame
// (a pull asks for the state), the client-update banner, a waiting bar until the PC client
// reports, the telemetry panel once the operating system's load is known, or while offline the
// remote-client card and the boot-card item. The bottom bar (while online) shuts down, restarts
// and points to the power-switch card for switching on.
VPage {
    id: page

    readonly property PCSWController pc: controller as PCSWController
    readonly property var device: pc ? pc.device : null
    readonly property bool online: pc !== null && pc.online

    title: device ? device.deviceName : ""
    background: Rectangle { color: ThemeState.backgroundColor }

    onBackPressed: Navigator.back()

    header: ToolBar {
        implicitHeight: 48
        background: Rectangle { color: "transparent" }
        FlatToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "‹"
            font.pixelSize: 24
            Accessible.name: qsTr("返回")
            onClicked: Navigator.back()
        }
        Label {
            objectName: "title"
            anchors.centerIn: parent
            width: parent.width - 120
            horizontalAlignment: Text.AlignHCenter
            text: page.title
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 17
            color: ThemeState.textColor
        }
        FlatToolButton {
            objectName: "settingsButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "qrc:/Vandu/assets/images/pcsw_settings.svg"
            icon.color: ThemeState.iconColor
            Accessible.name: qsTr("设备设置")
            ToolTip.text: page.title
            ToolTip.visible: hovered && page.title !== ""
            onClicked: Navigator.open("/sensor/pc_monitor/setting", page.device)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SensorPcMonitorStrip {
            objectName: "strip"
            Layout.fillWidth: true
            pc: page.pc
        }

        RefreshList {
            id: body
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: 1
            onRefreshRequested: page.pc.getMessage(page.pc.refreshController)
            Connections {
                target: page.pc ? page.pc.refreshController : null
                function onRefreshFinished(success) { body.finishRefresh(success, false) }
            }
            // The screen is not a bound file (see docs/architecture.md); the ids below are its own.
            // qmllint disable unqualified
            delegate: Column {
                width: body.width
                spacing: 8
                topPadding: 8
                bottomPadding: 16

                TipsBar {
                    objectName: "updateHint"
                    visible: page.pc !== null && page.pc.clientOutdated
                    x: 16
                    width: parent.width - 32
                    height: 40
                    color: ThemeState.isDark ? "#4A2020" : "#FFEBEE"
                    textColor: PcswTone.red
                    icon: "qrc:/Vandu/assets/images/info.svg"
                    text: page.pc ? LocaleState.fill(qsTr("更新PC端提示"), { client: "", ver: page.pc.requiredVersion }) : ""
                    tapHandler: function () { page.pc.openClientUpdatePage() }
                }

                Item {
                    objectName: "waitingBar"
                    visible: page.online && !page.pc.showOs && !page.pc.clientOnline
                    width: parent.width
                    height: Math.max(60, Math.min(page.width / 2, page.height / 2 - 60) + 30)
                    Rectangle {
                        x: 40
                        width: parent.width - 80
                        y: parent.height - 30
                        height: 22
                        radius: 6
                        color: ThemeState.cardColor
                        Rectangle {
                            id: track
                            anchors.centerIn: parent
                            width: parent.width - 20
                            height: 2
                            clip: true
                            color: ThemeState.dividerColor
                            Rectangle {
                                id: runner
                                width: track.width / 3
                                height: 2
                                color: ThemeState.primaryColor
                                NumberAnimation on x {
                                    running: runner.visible
                                    from: -runner.width
                                    to: track.width
                                    duration: 1200
                                    loops: Animation.Infinite
                                }
                            }
                        }
                    }
                }

                PcSensorView {
                    objectName: "telemetryPanel"
                    visible: page.online && page.pc.showOs
                    x: 16
                    width: parent.width - 32
                    height: Math.max(implicitHeight, page.height / 2 + 90)
                    pc: page.pc
                }

                Column {
                    objectName: "offlineArea"
                    visible: page.pc !== null && !page.online
                    x: 16
                    width: parent.width - 32
                    spacing: 0
                    DeviceOfflineView {
                        objectName: "offlineCard"
                        width: parent.width
                        remoteOffline: true
                    }
                    Item { width: 1; height: 40 }
                    SensorPcMonitorBottomBar {
                        objectName: "offlineBootCard"
                        width: parent.width
                        bootCardOnly: true
                        pc: page.pc
                        onBootCardRequested: page.confirmBootCard()
                    }
                }
            }
            // qmllint enable unqualified
        }

        SensorPcMonitorBottomBar {
            objectName: "bottomBar"
            visible: page.online
            Layout.fillWidth: true
            pc: page.pc
            onConfirmRequested: function (label, code) { page.confirm(label, code) }
            onBootCardRequested: page.confirmBootCard()
        }
    }

    // Shut down or restart: a cloud server may need a support ticket to come back on.
    function confirm(label, code) {
        return confirmSheet.createObject(page, {
            title: "如果是云服务器请谨慎操作，\n关机可能需要提交工单才能开机！",
            confirmText: label,
            handler: function (sheet) {
                page.pc.computerAction(code)
                sheet.close()
            }
        })
    }

    function confirmBootCard() {
        return confirmSheet.createObject(page, {
            objectName: "bootCardConfirm",
            title: "如果需要远程开机功能，\n请购买开机卡！",
            confirmText: "开机卡介绍",
            handler: function (sheet) {
                DeviceControllers.openWebPage("pcswCard")
                sheet.close()
            }
        })
    }

    Component {
        id: confirmSheet
        MyShowConfirm { objectName: "powerConfirm" }
    }
}
