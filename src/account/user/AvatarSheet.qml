import QtQuick
import Vandu

// The avatar sheet's body: take a photo (where the system has a camera for the application) or
// pick a picture from the files.
Item {
    id: root

    property var sheet: null
    // No camera support on a desktop: the row is left out there.
    property bool cameraAvailable: PlatformUtils.isAndroid || PlatformUtils.isIOS
    readonly property UserController user: UserController

    Connections {
        target: root.user
        function onImagePicked() { if (root.sheet) root.sheet.close() }
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 4
        MyList {
            objectName: "avatarCamera"
            visible: root.cameraAvailable
            width: parent.width
            icon: "◉"
            title: qsTr("拍照")
            subtitle: qsTr("拍照副标题")
            tapHandler: function () { if (root.user) root.user.selectImg(UserController.Camera) }
        }
        MyList {
            objectName: "avatarLibrary"
            width: parent.width
            icon: "▣"
            title: qsTr("相册")
            subtitle: qsTr("相册副标题")
            tapHandler: function () { if (root.user) root.user.selectImg(UserController.Library) }
        }
    }
}
