import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// "/sensor/pc_monitor/add": names a computer whose PC client runs and binds it as a PC monitor.
// The route argument is the product record of the catalogue. A name the cloud refuses for a
// reason the user can fix stays on the screen, in a card under the button.
VPage {
    id: page

    readonly property PcMonitorController monitor: controller as PcMonitorController

    title: monitor ? monitor.product.name : ""
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader { title: page.title }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        MyCustomScrollBehavior { target: scroll }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 12

            Label {
                text: qsTr("设备名称")
                font.pixelSize: 15
                color: ThemeState.textColor
            }
            TextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: qsTr("设备取名")
                maximumLength: 32
                focus: true
                Component.onCompleted: forceActiveFocus()
                onTextChanged: if (page.monitor) page.monitor.deviceName = text
                onAccepted: if (page.monitor) page.monitor.addPcMonitorDevice()
            }
            Label {
                objectName: "hint"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("提示") + ": " + qsTr("PC健康绑定提示")
                font.pixelSize: 13
                color: PcswTone.grey
            }
            Label {
                objectName: "downloadLink"
                text: qsTr("下载PC客户端")
                font.pixelSize: 14
                font.underline: linkHover.hovered
                color: "#2196F3"
                HoverHandler { id: linkHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: if (page.monitor) page.monitor.openClientDownloadPage() }
            }
            PrimaryButton {
                objectName: "doneButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 45
                Layout.topMargin: 12
                enabled: page.monitor !== null && !page.monitor.busy
                text: qsTr("完成设置")
                onClicked: page.monitor.addPcMonitorDevice()
            }
            Rectangle {
                objectName: "bindMessageCard"
                visible: page.monitor !== null && page.monitor.bindMessage !== ""
                Layout.fillWidth: true
                Layout.preferredHeight: bindText.implicitHeight + 24
                radius: 10
                color: ThemeState.cardColor
                Label {
                    id: bindText
                    objectName: "bindMessage"
                    anchors.fill: parent
                    anchors.margins: 12
                    wrapMode: Text.Wrap
                    text: page.monitor ? page.monitor.bindMessage : ""
                    font.pixelSize: 14
                    color: PcswTone.red
                }
            }
        }
    }
}
