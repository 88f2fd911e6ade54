import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The link row under the fields; what it offers follows the form shown.
ColumnLayout {
    id: block
    property UserSignController sign
    readonly property string mode: sign ? sign.mode : "signin"

    spacing: 4

    // Sign-up: the agreement line; the tick toggles the agreement.
    Flow {
        Layout.fillWidth: true
        visible: block.mode === "signup"
        spacing: 0

        CheckBox {
            id: tick
            objectName: "agreeTick"
            checked: block.sign ? block.sign.agreed : false
            onToggled: if (block.sign) block.sign.agreed = checked
            padding: 0
            focusPolicy: Qt.NoFocus
        }
        Label {
            height: tick.height
            verticalAlignment: Text.AlignVCenter
            text: qsTr("同意") + " "
            font.pixelSize: 13
            TapHandler { onTapped: if (block.sign) block.sign.agreed = !block.sign.agreed }
        }
        SignLink {
            objectName: "agreementLink"
            height: tick.height
            verticalAlignment: Text.AlignVCenter
            padding: 0
            font.pixelSize: 13
            text: qsTr("用户协议")
            onClicked: if (block.sign) block.sign.openAgreement()
        }
        Label {
            height: tick.height
            verticalAlignment: Text.AlignVCenter
            text: qsTr("和")
            font.pixelSize: 13
        }
        SignLink {
            objectName: "privacyLink"
            height: tick.height
            verticalAlignment: Text.AlignVCenter
            padding: 0
            font.pixelSize: 13
            text: qsTr("隐私政策")
            onClicked: if (block.sign) block.sign.openPrivacy()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        SignLink {
            objectName: "termsSignInLink"
            visible: block.mode === "signin" || block.mode === "recover"
            text: qsTr("登录")
            onClicked: block.sign.changeType("signin")
        }
        SignLink {
            objectName: "termsSignUpLink"
            visible: block.mode === "recover"
            text: qsTr("注册")
            onClicked: block.sign.changeType("signup")
        }
        Item { Layout.fillWidth: true }
        SignLink {
            objectName: "termsRecoverLink"
            visible: block.mode === "signin" || block.mode === "signup"
            text: qsTr("找回密码")
            onClicked: block.sign.changeType("recover")
        }
    }
}
