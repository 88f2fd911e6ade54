import QtCore
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vandu

// The profile screen ("/user/profile"): the avatar (tap it, or the camera button while there is
// none, to choose a picture), the nickname, the masked phone number, account security, the
// developer page and sign-out. Pulling the page down reloads the user record.
VPage {
    id: root
    objectName: "userProfileView"

    readonly property UserController user: UserController
    readonly property bool hasAvatar: user ? user.userInfo.avatar !== "" : false

    background: Rectangle { color: ThemeState.backgroundColor }

    function openNicknameSheet() {
        return sheetComponent.createObject(root, { title: qsTr("昵称"), sheetHeight: 200, content: nicknameComponent })
    }
    function openAvatarSheet() {
        return sheetComponent.createObject(root, { title: qsTr("选择头像"), sheetHeight: 300, content: avatarComponent })
    }
    function openSignOutConfirm() {
        return confirmComponent.createObject(root, {
            title: qsTr("退出"), confirmText: qsTr("退出"), destructive: true,
            handler: function (sheet) { sheet.close(); if (root.user) root.user.signOut() } })
    }

    Component { id: sheetComponent; MyShowModalBottomSheet {} }
    Component { id: confirmComponent; MyShowConfirm {} }
    Component { id: nicknameComponent; NickNameSheet {} }
    Component { id: avatarComponent; AvatarSheet {} }

    FileDialog {
        id: pictureDialog
        objectName: "pictureDialog"
        title: qsTr("选择头像")
        fileMode: FileDialog.OpenFile
        currentFolder: StandardPaths.standardLocations(StandardPaths.PicturesLocation)[0]
        nameFilters: [qsTr("图片文件") + " (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"]
        onAccepted: if (root.user) root.user.takePickedFile(selectedFile)
        onRejected: if (root.user) root.user.cancelPick()
    }

    Connections {
        target: root.user
        function onImagePickRequested(source) { pictureDialog.open() }
    }

    MySliverAppBarFlexSpace {
        id: appBar
        objectName: "profileAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: root.user && root.user.userInfo.nickname !== "" ? root.user.userInfo.nickname : qsTr("设置昵称")
        flickable: body
    }

    Flickable {
        id: body
        objectName: "profileBody"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        MyCustomScrollBehavior { target: body }

        // Pulled down past the threshold and let go: the record is fetched again.
        onDragEnded: if (contentY < -64 && root.user) root.user.getNetData()

        ColumnLayout {
            id: column
            x: 12
            y: 8
            width: body.width - 24
            spacing: 12

            Item {
                Layout.fillWidth: true
                implicitHeight: avatarColumn.implicitHeight + 8
                Column {
                    id: avatarColumn
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    UserAvatar {
                        objectName: "profileAvatar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 88
                        TapHandler { onTapped: root.openAvatarSheet() }
                    }
                    RoundButton {
                        objectName: "profileCamera"
                        visible: !root.hasAvatar
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon.source: "qrc:/Vandu/assets/images/user_camera.svg"
                        icon.color: ThemeState.iconColor
                        onClicked: root.openAvatarSheet()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rows.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: rows
                    width: parent.width
                    MyList {
                        objectName: "profileNickname"
                        width: rows.width
                        title: qsTr("昵称")
                        trailingText: root.user && root.user.userInfo.nickname !== "" ? root.user.userInfo.nickname : qsTr("设置昵称")
                        tapHandler: function () { root.openNicknameSheet() }
                    }
                    Rectangle { x: 16; width: rows.width - 32; height: 1; color: ThemeState.dividerColor }
                    MyList {
                        objectName: "profilePhone"
                        width: rows.width
                        title: qsTr("手机号")
                        trailingText: root.user ? root.user.userInfo.telCode + " " + TextUtil.hideNumber(root.user.userInfo.telphone) : ""
                    }
                    Rectangle { x: 16; width: rows.width - 32; height: 1; color: ThemeState.dividerColor }
                    MyList {
                        objectName: "profileSecurity"
                        width: rows.width
                        title: qsTr("账户安全")
                        trailingText: qsTr("修改密码")
                        tapHandler: function () { Navigator.open("/user/account_security") }
                    }
                    Rectangle { x: 16; width: rows.width - 32; height: 1; color: ThemeState.dividerColor }
                    MyList {
                        objectName: "profileDevelop"
                        width: rows.width
                        title: qsTr("开发")
                        tapHandler: function () { Navigator.open("/user/profile/develop") }
                    }
                }
            }

            PrimaryButton {
                objectName: "profileSignOut"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: qsTr("退出")
                destructive: true
                onClicked: root.openSignOutConfirm()
            }
        }
    }

    ImageCrop {
        objectName: "imageCrop"
        anchors.fill: parent
        z: 100
        visible: root.user ? root.user.cropping : false
    }
}
