import QtQuick
import Vandu

// The user's avatar in a circle: the record's picture, or the application icon when it has none.
// It redraws as soon as the session's record changes.
Item {
    id: root

    property real size: 64
    readonly property string avatar: UserController ? UserController.userInfo.avatar : ""

    implicitWidth: size
    implicitHeight: size

    ImageUtilsIcon {
        objectName: "avatarPicture"
        anchors.fill: parent
        size: root.size
        name: root.avatar === "" ? "AppIcon" : ""
        source: root.avatar === "" ? "" : ImageUtils.roundSource(ImageUtils.getAssetImage(root.avatar))
    }
}
