import QtQuick
import QtQuick.Controls
import Vandu

// A password field of the sign-in forms: dots while the controller hides passwords, and the eye
// button that toggles them.
TextField {
    id: field
    property UserSignController sign
    property alias eyeButton: eyeButton

    echoMode: sign && !sign.passwordHidden ? TextInput.Normal : TextInput.Password
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    rightPadding: eyeButton.width + 4

    SignEyeButton {
        id: eyeButton
        objectName: field.objectName + "Eye"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        hidden: field.sign ? field.sign.passwordHidden : true
        onClicked: if (field.sign) field.sign.togglePasswordHidden()
    }
}
