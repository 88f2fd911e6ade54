import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The sign-in form: number and password; every change goes into the controller's sign-in form.
ColumnLayout {
    id: block
    property UserSignController sign
    readonly property var form: sign ? sign.signInForm : ({})

    function focusPhone() { phone.forceActiveFocus() }

    spacing: 12

    SignPhoneField {
        id: phone
        objectName: "signInPhone"
        Layout.fillWidth: true
        text: block.form.telphone || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("signin", "telphone", text)
    }
    SignPasswordField {
        objectName: "signInPassword"
        Layout.fillWidth: true
        sign: block.sign
        placeholderText: qsTr("输入密码")
        text: block.form.password || ""
        onTextChanged: if (block.sign) block.sign.setFormValue("signin", "password", text)
        onAccepted: if (block.sign) block.sign.signInSubmit()
    }
    AgreeTermsBlock {
        Layout.fillWidth: true
        sign: block.sign
    }
    PrimaryButton {
        objectName: "signInButton"
        Layout.fillWidth: true
        text: qsTr("登录")
        onClicked: block.sign.signInSubmit()
    }
    SignLink {
        objectName: "toSignUpLink"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("未有账号按钮")
        onClicked: block.sign.changeType("signup")
    }
}
