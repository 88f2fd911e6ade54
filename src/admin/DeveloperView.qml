import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// "/sensor/setting/developer" (title "Developer"): command rows for the device of the route
// argument and a log of its latest messages. Rows 1–7 act on a click, rows 8–10 only on a long
// press. Every command shows "已经发送". The log keeps the last 11 messages, oldest first.
VPage {
    id: page

    readonly property NetInfoController net: controller as NetInfoController

    title: "Developer"
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader {
        objectName: "screenHeader"
        title: page.title
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        clip: true
        MyCustomScrollBehavior { target: scroll }

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: rows.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: rows
                    width: parent.width
                    MyList { objectName: "cmdST"; width: parent.width; title: "获取设备设置信息"
                        tapHandler: function () { page.net.action("ST") } }
                    MyList { objectName: "cmdN"; width: parent.width; title: "获取设备网络信息"
                        tapHandler: function () { page.net.action("N") } }
                    MyList { objectName: "cmdS"; width: parent.width; title: "获取设备硬件信息"
                        tapHandler: function () { page.net.action("S") } }
                    MyList { objectName: "cmdMT"; width: parent.width; title: "设置消息间隔为1秒"
                        tapHandler: function () { page.net.action("MT", 1) } }
                    MyList { objectName: "cmdUID"; width: parent.width; title: "设置UID"
                        tapHandler: function () { page.net.setUid() } }
                    MyList { objectName: "cmdSP"; width: parent.width; title: "休眠模式"; subtitle: "1小时醒来一次"
                        tapHandler: function () { page.net.sleepMode() } }
                    MyList { objectName: "cmdO"; width: parent.width; title: "更新固件"; subtitle: "MQTT 更新固件"
                        tapHandler: function () { page.net.action("O") } }
                    MyList { objectName: "cmdRT"; width: parent.width; title: "设备初始化"; subtitle: "长按设备初始化"
                        longPressHandler: function () { page.net.action("RT") } }
                    MyList { objectName: "cmdHT"; width: parent.width; title: "Homekit初始化"; subtitle: "长按Homekit初始化"
                        longPressHandler: function () { page.net.action("HT") } }
                    MyList { objectName: "cmdR"; width: parent.width; title: qsTr("设备重启"); subtitle: "长按设备重启"
                        longPressHandler: function () { page.net.action("R") } }
                }
            }

            ScrollView {
                objectName: "logBox"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(50, Math.min(600, logText.implicitHeight + 16))
                background: Rectangle {
                    color: "transparent"
                    border.color: ThemeState.dividerColor
                    border.width: 1
                    radius: 6
                }
                TextArea {
                    id: logText
                    objectName: "logText"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: page.net ? page.net.developerLogText : "[]"
                    color: ThemeState.textColor
                    font.pixelSize: 12
                    background: null
                }
            }
        }
    }
}
