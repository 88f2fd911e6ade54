import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// The home screen, the first tab of the start screen: while a user is signed in an app bar with
// the avatar, the message button (with the unread badge) and the add-device button, and under it
// the room tabs with the room-management button; the body shows one HomeRoomView per room tab.
Page {
    id: home

    property HomeController controller: HomeController
    property UserController user: UserController
    readonly property bool signedIn: user !== null && user.signedIn
    readonly property HomeTabController tabs: controller ? controller.tabRoomController : null
    readonly property var roomTabs: controller ? controller.roomTabs : []

    background: Rectangle { color: ThemeState.backgroundColor }

    // The rooms next to the one shown are built a moment after the home, not before its first frame.
    property bool _warm: false
    Timer { interval: 300; running: true; onTriggered: home._warm = true }

    header: ToolBar {
        id: appBar
        objectName: "homeAppBar"
        visible: home.signedIn
        height: visible ? implicitHeight : 0
        background: Item {}

        ColumnLayout {
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Layout.leftMargin: 8
                Layout.rightMargin: 4
                spacing: 0

                FlatToolButton {
                    id: avatarButton
                    objectName: "avatarButton"
                    readonly property string heroTag: "avatar_my"
                    readonly property string avatar: home.user ? home.user.userInfo.avatar : ""
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    contentItem: Item {
                        ImageUtilsIcon {
                            objectName: "avatarImage"
                            anchors.centerIn: parent
                            size: 30
                            name: avatarButton.avatar === "" ? "AppIcon" : ""
                            source: avatarButton.avatar === "" ? ""
                                    : ImageUtils.roundSource(ImageUtils.getAssetImage(avatarButton.avatar))
                        }
                    }
                    onClicked: Navigator.open(home.signedIn ? "/user/profile" : "/user/signin")
                }

                Item { Layout.fillWidth: true }

                FlatToolButton {
                    objectName: "messageButton"
                    icon.source: "qrc:/Vandu/assets/images/home_message.svg"
                    icon.color: ThemeState.iconColor
                    onClicked: Navigator.open("/common/message")

                    Rectangle {
                        objectName: "unreadBadge"
                        readonly property string text: home.controller ? HomeLayout.badgeText(home.controller.unreadCount) : ""
                        visible: text !== ""
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.rightMargin: 2
                        anchors.topMargin: 4
                        height: 16
                        width: Math.max(16, badgeLabel.implicitWidth + 8)
                        radius: 8
                        color: "#FA4444"
                        Label {
                            id: badgeLabel
                            objectName: "unreadBadgeText"
                            anchors.centerIn: parent
                            text: parent.text
                            color: "white"
                            font.pixelSize: 10
                        }
                    }
                }

                FlatToolButton {
                    objectName: "addDeviceButton"
                    icon.source: "qrc:/Vandu/assets/images/home_add.svg"
                    icon.color: ThemeState.iconColor
                    onClicked: Navigator.open("/add_device")
                }

                // The settings (language, theme) stay reachable from the home, whatever the
                // second tab shows.
                FlatToolButton {
                    objectName: "settingsButton"
                    icon.source: "qrc:/Vandu/assets/images/home_settings.svg"
                    icon.color: ThemeState.iconColor
                    Accessible.name: qsTr("设置")
                    onClicked: Navigator.open("/common/settings")
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    TabBar {
                        id: tabBar
                        objectName: "roomTabBar"
                        anchors.fill: parent
                        background: Item {}
                        currentIndex: home.tabs ? home.tabs.index : 0
                        onCurrentIndexChanged: if (home.tabs) home.tabs.index = currentIndex

                        Repeater {
                            model: home.roomTabs
                            delegate: TabButton {
                                required property var modelData
                                required property int index
                                width: implicitWidth
                                // The all-devices tab and the preset room names follow the
                                // interface language.
                                text: modelData.key === "roomtab_0_" ? qsTr("全部")
                                      : (LocaleState.language, LocaleState.roomName(modelData.text))
                                font.pixelSize: 20
                                background: Item {}
                                // The style draws a checked tab's text in windowText and the others in
                                // brightText (white), which vanishes on the light theme.
                                palette.windowText: ThemeState.textColor
                                palette.brightText: ThemeState.isDark ? Qt.rgba(1, 1, 1, 0.54) : Qt.rgba(0, 0, 0, 0.54)
                            }
                        }
                    }

                    // In the strip's scrolling content, so it moves with the tabs.
                    MyTabIndicator {
                        objectName: "tabIndicator"
                        parent: tabBar.contentItem instanceof Flickable ? (tabBar.contentItem as Flickable).contentItem : tabBar
                        tabController: home.tabs
                        tab: tabBar.currentItem
                    }
                }

                FlatToolButton {
                    objectName: "roomButton"
                    icon.source: "qrc:/Vandu/assets/images/home_room.svg"
                    icon.color: ThemeState.iconColor
                    onClicked: Navigator.open("/home/room")
                }
            }
        }
    }

    SwipeView {
        id: pages
        objectName: "roomPages"
        anchors.fill: parent
        clip: true
        currentIndex: home.tabs ? home.tabs.index : 0
        onCurrentIndexChanged: if (home.tabs) home.tabs.index = currentIndex

        Repeater {
            model: home.roomTabs
            delegate: HomeRoomView {
                required property var modelData
                required property int index
                // This file is not bound: bound, it fails to build its pages under Qt 6.4.
                // qmllint disable unqualified
                shown: index === pages.currentIndex || (home._warm && Math.abs(index - pages.currentIndex) <= 1)
                warm: home._warm
                controller: home.controller
                user: home.user
                // qmllint enable unqualified
                tab: modelData
            }
        }
    }
}
