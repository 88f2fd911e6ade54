import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The password change ("/user/account_security/phone"): first the SMS step (the account's masked
// number and "发送短信"), then the form with the code and the new password twice.
VPage {
    id: root
    objectName: "userAccountPasswordPhoneView"

    readonly property UserAccountSecurityController security: controller as UserAccountSecurityController
    readonly property bool smsSent: security ? security.smsSent : false
    readonly property UserController user: UserController

    background: Rectangle { color: ThemeState.backgroundColor }

    function leave() {
        if (security)
            security.smsSent = false
        Navigator.back()
    }
    onBackPressed: leave()

    MySliverAppBarFlexSpace {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("手机号")
        flickable: body
        showBack: false
        FlatToolButton {
            objectName: "passwordBack"
            x: 4
            y: (appBar.collapsedHeight - height) / 2
            text: "‹"
            font.pixelSize: 28
            onClicked: root.leave()
        }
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
            x: (body.width - width) / 2
            y: 16
            width: Math.min(body.width - 48, 420)
            spacing: 14

            // SMS step
            ColumnLayout {
                objectName: "smsStep"
                visible: !root.smsSent
                Layout.fillWidth: true
                spacing: 14
                Label {
                    text: qsTr("确认身份验手机")
                    font.pixelSize: 22
                    font.bold: true
                    color: ThemeState.textColor
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                Label {
                    text: qsTr("发短信验手机")
                    color: ThemeState.subTextColor
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "smsNumber"
                    text: root.user ? root.user.userInfo.telCode + " " + TextUtil.hideNumber(root.user.userInfo.telphone) : ""
                    font.pixelSize: 24
                    font.bold: true
                    color: "#E53935"
                    Layout.alignment: Qt.AlignHCenter
                }
                PrimaryButton {
                    objectName: "sendSms"
                    Layout.fillWidth: true
                    text: qsTr("发送短信")
                    onClicked: if (root.security) root.security.sendSms()
                }
                Label {
                    objectName: "haveCode"
                    text: qsTr("我已有验证码")
                    color: ThemeState.primaryColor
                    Layout.alignment: Qt.AlignHCenter
                    TapHandler { onTapped: if (root.security) root.security.smsSent = true }
                }
            }

            // Password form
            ColumnLayout {
                objectName: "passwordForm"
                visible: root.smsSent
                Layout.fillWidth: true
                spacing: 14
                Label {
                    text: qsTr("验证码有效期提示")
                    color: ThemeState.subTextColor
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                TextField {
                    objectName: "smsCodeField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("输入手机验证码")
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 6
                    onTextChanged: if (root.security) root.security.setFormValue("smsCode", text)
                }
                TextField {
                    objectName: "newPasswordField"
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    Layout.fillWidth: true
                    placeholderText: qsTr("输入密码")
                    onTextChanged: if (root.security) root.security.setFormValue("password", text)
                }
                TextField {
                    objectName: "repeatPasswordField"
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    Layout.fillWidth: true
                    placeholderText: qsTr("再次输入密码")
                    onTextChanged: if (root.security) root.security.setFormValue("rePassword", text)
                }
                PrimaryButton {
                    objectName: "changePassword"
                    Layout.fillWidth: true
                    text: qsTr("修改密码")
                    onClicked: if (root.security) root.security.updatePasswordSumit()
                }
            }
        }
    }
}
