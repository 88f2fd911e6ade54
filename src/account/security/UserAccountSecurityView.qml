import QtQuick
import QtQuick.Layouts
import Vandu

// Account security ("/user/account_security"): the password change by an SMS code to the phone
// number, and the account's deletion.
VPage {
    id: root
    objectName: "userAccountSecurityView"

    background: Rectangle { color: ThemeState.backgroundColor }

    MySliverAppBarFlexSpace {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("账户安全")
        flickable: body
    }

    Flickable {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 24
        clip: true
        MyCustomScrollBehavior { target: body }

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: body.width - 24
            spacing: 12
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: phoneRow.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                MyList {
                    id: phoneRow
                    objectName: "securityPhone"
                    width: parent.width
                    title: qsTr("手机号")
                    subtitle: qsTr("手机号修改描述")
                    tapHandler: function () { Navigator.open("/user/account_security/phone") }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: deleteRow.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                MyList {
                    id: deleteRow
                    objectName: "securityDestory"
                    width: parent.width
                    title: qsTr("注销账户")
                    tapHandler: function () { Navigator.open("/user/destory_account") }
                }
            }
        }
    }
}
