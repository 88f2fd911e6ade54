import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The account's deletion ("/user/destory_account"): what deleting means, then "立即申请" with a
// confirmation, since nothing can bring the account back.
VPage {
    id: root
    objectName: "destoryAccountView"

    readonly property UserAccountSecurityController security: controller as UserAccountSecurityController

    background: Rectangle { color: ThemeState.backgroundColor }

    function openConfirm() {
        return confirmComponent.createObject(root, {
            title: qsTr("注销账户"), confirmText: qsTr("立即申请"), destructive: true,
            handler: function (sheet) { sheet.close(); if (root.security) root.security.destoryAccount() } })
    }

    Component { id: confirmComponent; MyShowConfirm {} }

    MySliverAppBarFlexSpace {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("注销账户")
        flickable: body
    }

    Flickable {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        MyCustomScrollBehavior { target: body }

        ColumnLayout {
            id: column
            x: 24
            y: 16
            width: body.width - 48
            spacing: 16
            Label {
                text: qsTr("提示") + ":"
                font.pixelSize: 18
                font.bold: true
                color: ThemeState.textColor
            }
            Label {
                objectName: "destoryNotice"
                Layout.fillWidth: true
                // Shown as written in every language.
                text: "*、申请后，不可撤回。\n*、申请后，将在7个工作日内物理删除所有数据。\n*、申请后，账户立即不可用，以后该手机号也不可以再次注册。\n*、申请后，请将该应用从您的设备移除。"
                wrapMode: Text.Wrap
                lineHeight: 1.4
                color: ThemeState.textColor
            }
            PrimaryButton {
                objectName: "destoryApply"
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: qsTr("立即申请")
                destructive: true
                onClicked: root.openConfirm()
            }
        }
    }
}
