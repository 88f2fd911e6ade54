import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// "/sensor/pcsw/homekit" ("HomeKit"): the setup code, the two buttons (HomeKit mode is switched on
// at the card; the application can clear the pairing of an online card), how pairing works and how
// to clear it, the remote's keys for the cards that have them, and the DIY notice. Follows the
// card's live state (online, HomeKit mode).
VPage {
    id: page

    readonly property PCSWHomeKitController homekit: controller as PCSWHomeKitController
    readonly property bool online: homekit !== null && homekit.online

    title: qsTr("HomeKit")
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader { title: page.title }

    Flickable {
        id: scroll
        objectName: "homekitScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        MyCustomScrollBehavior { target: scroll }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "设置代码"
                    font.bold: true
                    font.pixelSize: 16
                    color: ThemeState.textColor
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "homekitMode"
                    visible: page.homekit !== null && page.homekit.hm === 1
                    text: qsTr("HomeKit 模式")
                    color: "white"
                    font.pixelSize: 12
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 3
                    bottomPadding: 3
                    background: Rectangle { radius: 10; color: PcswTone.deepOrange }
                }
            }
            Label {
                objectName: "homekitCode"
                text: page.homekit ? page.homekit.setupCode : ""
                font.bold: true
                font.pixelSize: 34
                font.letterSpacing: 2
                color: ThemeState.textColor
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PrimaryButton {
                    objectName: "homekitEnable"
                    Layout.fillWidth: true
                    text: "启用HomeKit"
                    background: Rectangle {
                        implicitHeight: 44
                        radius: 8
                        color: page.online ? ThemeState.primaryColor : PcswTone.grey
                    }
                    onClicked: page.homekit.enableHomeKit()
                }
                PrimaryButton {
                    objectName: "homekitUnpair"
                    Layout.fillWidth: true
                    text: "解除配对"
                    background: Rectangle { implicitHeight: 44; radius: 8; color: PcswTone.grey }
                    onClicked: page.homekit.unpair()
                }
            }

            Label {
                objectName: "homekitPatience"
                Layout.fillWidth: true
                text: "添加HomeKit过程较长，会持续一分钟左右，请耐心等待。"
                color: PcswTone.orange
                wrapMode: Text.Wrap
            }

            HomeKitSection {
                objectName: "homekitNotes"
                heading: "连接说明及注意事项"
                body: "① APP控制和HomeKit控制同时支持【固件版本需要在1.0.0.0以上，请在固件升级中更新】。\nHomeKit配对过程中会暂时离线。\n"
                      + "② HomeKit需要iPad、HomePod或者Apple TV作为家庭中枢才能远程控制，更多信息请自行了解。"
            }
            HomeKitSection {
                objectName: "homekitUnpairNotes"
                heading: "解除配对"
                body: "解除配对：当无法发现附近的设备或者无法配对情况下，需要清理配对。APP模式下轻触【解除配对】按钮即可；\n\n"
                      + "离线模式：长按配网键直到闪烁，然后重新上电也可以解除配对。"
            }
            HomeKitSection {
                objectName: "homekitMore"
                visible: page.homekit !== null && page.homekit.moreControls
                heading: "更多控制"
                body: "请在iPhone的控制中心，在遥控器中进行操作，功能定义如下："
                boldLines: ["返  回  键->切换到APP模式", "左方向键->重启电脑", "右方向键->强制关机。"]
            }

            TipsBar {
                objectName: "homekitDiy"
                Layout.fillWidth: true
                icon: "qrc:/Vandu/assets/images/info.svg"
                color: ThemeState.chipColor
                textColor: ThemeState.subTextColor
                text: "HomeKit功能作为附加DIY附加功能，不能保证其长期稳定工作，也不能作为退换货的理由。"
            }
        }
    }
}
