import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// Shown in place of the devices while nobody is signed in: a card 80 pixels high with a sign-in
// icon and "登录"; a tap opens the sign-in screen.
Rectangle {
    id: root

    implicitHeight: 80
    radius: 10
    color: ThemeState.cardColor

    RowLayout {
        anchors.centerIn: parent
        spacing: 10
        IconImage {
            source: "qrc:/Vandu/assets/images/home_signin.svg"
            sourceSize.width: 28
            sourceSize.height: 28
            color: ThemeState.primaryColor
        }
        Label {
            objectName: "signInText"
            text: qsTr("登录")
            font.pixelSize: 18
            color: ThemeState.textColor
        }
    }

    TapHandler {
        onTapped: Navigator.open("/user/signin")
    }
}
