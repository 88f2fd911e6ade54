import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The sign-up form: number with the SMS button, code, password; every change goes into the
// controller's sign-up form.
ColumnLayout {
    id: block
    property UserSignController sign
    readonly property var form: sign ? sign.signUpForm : ({})

    function focusPhone() { phone.forceActiveFocus() }

    spacing: 12

    SignPhoneField {
        id: phone
        objectName: "signUpPhone"
        Layout.fillWidth: true
        smsText: block.sign ? block.sign.smsButtonText : qsTr("获取验证码")
        text: block.form.telphone || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("signup", "telphone", text)
        onSmsClicked: block.sign.sendSms("signup")
    }
    TextField {
        objectName: "signUpCode"
        Layout.fillWidth: true
        placeholderText: qsTr("输入手机验证码")
        maximumLength: 6
        inputMethodHints: Qt.ImhDigitsOnly
        text: block.form.smsCode || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("signup", "smsCode", text)
    }
    SignPasswordField {
        objectName: "signUpPassword"
        Layout.fillWidth: true
        sign: block.sign
        placeholderText: qsTr("输入密码")
        text: block.form.password || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("signup", "password", text)
    }
    AgreeTermsBlock {
        Layout.fillWidth: true
        sign: block.sign
    }
    PrimaryButton {
        objectName: "signUpButton"
        Layout.fillWidth: true
        text: qsTr("注册")
        onClicked: block.sign.signUpSubmit()
    }
    SignLink {
        objectName: "signUpToSignInLink"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("已有账号按钮")
        onClicked: block.sign.changeType("signin")
    }
}
