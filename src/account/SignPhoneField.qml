import QtQuick
import QtQuick.Controls
import Vandu

// The phone-number field of the sign-in forms: phone keyboard, and an SMS button inside on the
// right when smsText is set.
TextField {
    id: field
    property string smsText: ""
    property alias smsButton: smsButton
    signal smsClicked()

    placeholderText: qsTr("输入手机号")
    inputMethodHints: Qt.ImhDialableCharactersOnly
    rightPadding: smsButton.visible ? smsButton.width + 8 : leftPadding

    Button {
        id: smsButton
        objectName: field.objectName + "Sms"
        visible: field.smsText !== ""
        flat: true
        focusPolicy: Qt.NoFocus
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: field.smsText
        palette.buttonText: ThemeState.primaryColor
        onClicked: field.smsClicked()
    }
}
