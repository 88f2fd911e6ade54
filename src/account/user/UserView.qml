import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The user's page (the start screen's second tab, "/common" and "/user"): who is signed in and
// how many devices the account has, then the entries to messages, sharing, rooms, feedback,
// settings and about.
VPage {
    id: root
    objectName: "userView"

    readonly property UserController user: UserController
    readonly property HomeController home: HomeController
    readonly property bool signedIn: user ? user.signedIn : false

    background: Rectangle { color: ThemeState.backgroundColor }

    Flickable {
        id: body
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        MyCustomScrollBehavior { target: body }

        ColumnLayout {
            id: column
            x: 12
            y: 16
            width: body.width - 24
            spacing: 12

            // Header
            Rectangle {
                objectName: "userHeader"
                Layout.fillWidth: true
                implicitHeight: 96
                radius: 10
                color: headerTap.pressed ? Qt.darker(ThemeState.cardColor, ThemeState.isDark ? 0.8 : 1.06) : ThemeState.cardColor

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 14
                    UserAvatar { objectName: "userAvatar"; size: 60 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "userName"
                            Layout.fillWidth: true
                            text: !root.signedIn ? qsTr("登录")
                                  : (root.user.userInfo.nickname !== "" ? root.user.userInfo.nickname : qsTr("设置昵称"))
                            font.pixelSize: 20
                            font.bold: true
                            color: ThemeState.textColor
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "userDeviceCount"
                            Layout.fillWidth: true
                            text: !root.signedIn ? qsTr("请登录")
                                  : (root.home ? root.home.deviceCount : 0) + " " + qsTr("智能设备")
                            font.pixelSize: 13
                            color: ThemeState.subTextColor
                            elide: Text.ElideRight
                        }
                    }
                    Label { text: "›"; font.pixelSize: 24; color: ThemeState.subTextColor }
                }
                TapHandler {
                    id: headerTap
                    onTapped: Navigator.open(root.signedIn ? "/user/profile" : "/user/signin")
                }
            }

            // Messages, sharing, rooms
            Rectangle {
                objectName: "userAccountCard"
                visible: root.signedIn
                Layout.fillWidth: true
                implicitHeight: accountRows.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: accountRows
                    width: parent.width
                    MyList {
                        objectName: "userMessages"
                        width: accountRows.width
                        leading: Component { UserEntryIcon { glyph: "✉" } }
                        title: qsTr("消息中心")
                        // The badge is loaded by the row's Loader, so not a bound component (Qt 6.4; see
                        // docs/architecture.md).
                        trailing: Component { UserEntryBadge { objectName: "userMessagesBadge"; count: root.home ? root.home.unreadCount : 0 } } // qmllint disable unqualified
                        tapHandler: function () { Navigator.open("/common/message") }
                    }
                    Rectangle { x: 16; width: accountRows.width - 32; height: 1; color: ThemeState.dividerColor }
                    MyList {
                        objectName: "userShares"
                        width: accountRows.width
                        leading: Component { UserEntryIcon { glyph: "⇄" } }
                        title: qsTr("设备共享")
                        trailing: Component { UserEntryBadge { objectName: "userSharesBadge"; count: root.home ? root.home.shareMeCount : 0 } } // qmllint disable unqualified
                        tapHandler: function () { Navigator.open("/common/device_share") }
                    }
                    Rectangle { x: 16; width: accountRows.width - 32; height: 1; color: ThemeState.dividerColor }
                    MyList {
                        objectName: "userRooms"
                        width: accountRows.width
                        leading: Component { UserEntryIcon { glyph: "⌂" } }
                        title: qsTr("房间管理")
                        tapHandler: function () { Navigator.open("/home/room") }
                    }
                }
            }

            // Feedback, settings, about
            Rectangle {
                objectName: "userAppCard"
                Layout.fillWidth: true
                implicitHeight: appRows.implicitHeight
                radius: 10
                color: ThemeState.cardColor
                Column {
                    id: appRows
                    width: parent.width
                    MyList {
                        objectName: "userFeedback"
                        visible: root.signedIn
                        width: appRows.width
                        leading: Component { UserEntryIcon { glyph: "✎" } }
                        title: qsTr("反馈")
                        tapHandler: function () { Navigator.open("/common/feedback") }
                    }
                    Rectangle {
                        visible: root.signedIn
                        x: 16; width: appRows.width - 32; height: 1; color: ThemeState.dividerColor
                    }
                    MyList {
                        objectName: "userSettings"
                        width: appRows.width
                        leading: Component { UserEntryIcon { glyph: "⚙" } }
                        title: qsTr("设置")
                        tapHandler: function () { Navigator.open("/common/settings") }
                    }
                    Rectangle { x: 16; width: appRows.width - 32; height: 1; color: ThemeState.dividerColor }
                    MyList {
                        objectName: "userAbout"
                        width: appRows.width
                        leading: Component { UserEntryIcon { picture: "qrc:/Vandu/assets/images/AppIcon.png" } }
                        title: qsTr("关于")
                        tapHandler: function () { Navigator.open("/common/about") }
                    }
                }
            }
        }
    }
}
