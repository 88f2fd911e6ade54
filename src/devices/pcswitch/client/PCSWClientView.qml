import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// "/sensor/pcsw/client_unbind" ("硬件监测"): whether a PC client is bound to the device. Bound: the
// client's version (when it gave one) and the red unbind button (it asks first); not bound: where to download the
// client. Works for any device record (the power-switch card, the PC monitor).
VPage {
    id: page

    readonly property PCSWClientController client: controller as PCSWClientController
    readonly property bool bound: client !== null && client.bound

    // Unbinding cannot be taken back from here (the client must be bound again on the PC): it asks.
    function confirmUnbind() {
        return confirmComponent.createObject(page, {
            title: qsTr("解除绑定"), confirmText: qsTr("解除绑定"), destructive: true,
            handler: function (sheet) { sheet.close(); page.client.clientUnbind() }
        })
    }

    title: qsTr("硬件监测")
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader { title: page.title }

    Component { id: confirmComponent; MyShowConfirm { objectName: "clientUnbindConfirm" } }

    Rectangle {
        objectName: "clientCard"
        x: 16
        y: 16
        width: parent.width - 32
        height: body.implicitHeight + 40
        radius: 10
        color: ThemeState.cardColor

        ColumnLayout {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            Label {
                objectName: "clientState"
                Layout.fillWidth: true
                text: page.bound ? "已绑定客户端" : "还未绑定客户端"
                font.bold: true
                font.pixelSize: 18
                color: ThemeState.textColor
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "clientVersion"
                Layout.fillWidth: true
                visible: page.bound && page.client.clientVersion !== ""
                text: "当前客户端版本:" + (page.client ? page.client.clientVersion : "")
                color: ThemeState.textColor
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "clientHint"
                Layout.fillWidth: true
                text: page.bound ? "如需要绑定新的客户端，请解除绑定。" : "您可以从以下地址下载客户端进行绑定"
                color: ThemeState.subTextColor
                wrapMode: Text.Wrap
            }
            PrimaryButton {
                objectName: "clientUnbind"
                visible: page.bound
                destructive: true
                Layout.fillWidth: true
                text: qsTr("解除绑定")
                onClicked: page.confirmUnbind()
            }
            Label {
                objectName: "clientDownload"
                visible: !page.bound
                text: qsTr("下载PC客户端")
                color: ThemeState.primaryColor
                font.underline: true
                font.pixelSize: 16
                TapHandler { onTapped: PcswSettings.openClientDownload() }
            }
        }
    }
}
