import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// "/sensor/pcsw": the PC power-switch card's screen. The route argument is the device record; the
// route creates the PCSWController (shared with the detail screen). Header: the PC screen
// thumbnail or the device icon, the case temperature and the state line, the signal bars and the
// HomeKit mark. Body (pull to refresh asks the card for its state): the client-update and
// weak-signal hints, then the telemetry panel while the PC client reports, otherwise the power
// area. The bottom bar holds the power commands while the card is online.
VPage {
    id: page

    readonly property PCSWController pc: controller as PCSWController

    title: pc ? pc.device.deviceName : ""
    background: Rectangle { color: ThemeState.backgroundColor }

    onBackPressed: Navigator.back()

    header: ToolBar {
        background: Rectangle { color: ThemeState.backgroundColor }
        implicitHeight: 48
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
            onClicked: page.pc.openSettings()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SensorPcswHeaderBlock {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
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
                    visible: page.pc && page.pc.clientOutdated
                    x: 16
                    width: parent.width - 32
                    color: ThemeState.isDark ? "#4A2020" : "#FFEBEE"
                    textColor: PcswTone.red
                    icon: "qrc:/Vandu/assets/images/info.svg"
                    text: page.pc ? LocaleState.fill(qsTr("更新PC端提示"), { client: "", ver: page.pc.requiredVersion }) : ""
                    tapHandler: function () { page.pc.openClientUpdatePage() }
                }
                TipsBar {
                    objectName: "weakSignalHint"
                    visible: page.pc && page.pc.online && page.pc.rssiPerToThree(page.pc.rssi) < 3
                    x: 16
                    width: parent.width - 32
                    color: PcswTone.grey
                    textColor: "white"
                    icon: "qrc:/Vandu/assets/images/info.svg"
                    text: qsTr("wifi信号弱提示")
                }
                PcSensorView {
                    objectName: "telemetryPanel"
                    visible: page.pc && page.pc.clientOnline
                    x: 16
                    width: parent.width - 32
                    pc: page.pc
                }
                SensorPcswPowerBlock {
                    objectName: "powerArea"
                    visible: page.pc && !page.pc.clientOnline
                    width: parent.width
                    height: Math.max(260, page.height / 2)
                    pc: page.pc
                    onConfirmRequested: function (label, code) { page.confirm(label, code) }
                }
            }
            // qmllint enable unqualified
        }

        SensorPcswBottomBar {
            objectName: "bottomBar"
            visible: page.pc && page.pc.online
            Layout.fillWidth: true
            pc: page.pc
            onConfirmRequested: function (label, code) { page.confirm(label, code) }
        }
    }

    // The confirmation sheet: "取消" and the action's label, which sends the command.
    function confirm(label, code) {
        confirmSheet.createObject(page, {
            title: "",
            confirmText: label,
            handler: function (sheet) {
                page.pc.computerAction(code)
                sheet.close()
            }
        })
    }

    Component {
        id: confirmSheet
        MyShowConfirm { objectName: "powerConfirm" }
    }
}
