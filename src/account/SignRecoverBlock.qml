import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The recovery form: number with the SMS button (which does not count down here), code and the new
// password; every change goes into the controller's recovery form.
ColumnLayout {
    id: block
    property UserSignController sign
    readonly property var form: sign ? sign.recoverForm : ({})

    function focusPhone() { phone.forceActiveFocus() }

    spacing: 12

    SignPhoneField {
        id: phone
        objectName: "recoverPhone"
        Layout.fillWidth: true
        smsText: qsTr("获取验证码")
        text: block.form.telphone || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("recover", "telphone", text)
        onSmsClicked: block.sign.sendSms("recover")
    }
    TextField {
        objectName: "recoverCode"
        Layout.fillWidth: true
        placeholderText: qsTr("输入手机验证码")
        maximumLength: 6
        inputMethodHints: Qt.ImhDigitsOnly
        text: block.form.smsCode || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("recover", "smsCode", text)
    }
    SignPasswordField {
        objectName: "recoverPassword"
        Layout.fillWidth: true
        sign: block.sign
        placeholderText: qsTr("输入新密码")
        text: block.form.newPassword || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("recover", "newPassword", text)
    }
    AgreeTermsBlock {
        Layout.fillWidth: true
        sign: block.sign
    }
    PrimaryButton {
        objectName: "recoverButton"
        Layout.fillWidth: true
        text: qsTr("找回密码")
        onClicked: block.sign.recoverSubmit()
    }
    SignLink {
        objectName: "recoverToSignInLink"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("已有账号按钮")
        onClicked: block.sign.changeType("signin")
    }
}
