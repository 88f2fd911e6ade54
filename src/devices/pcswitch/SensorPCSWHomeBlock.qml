import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The power-switch card's block on its home card: the device icon, a gap and, at the right, the
// card's state. Offline it names why (firmware update, asleep, offline); online it shows the PC's
// load while load figures are at most 2 seconds old, and otherwise a power button that asks for
// confirmation and then sends the home controller's power command.
Item {
    id: root

    required property deviceModel device
    required property SubDataModel liveState
    required property HomeController controller

    // Re-read at every message for the card (the rule keeps the load figures in the controller).
    readonly property var view: {
        if (root.liveState) {
            root.liveState.latestMsg // qmllint disable type
            root.liveState.onStatus
            root.liveState.otaStatus
            root.liveState.sleepStatus
        }
        return PcswHome.view(root.controller, root.liveState)
    }
    readonly property string mode: view.mode

    implicitHeight: 45

    // The home card's Space key: the power button's action (with its confirmation) when shown.
    function toggle() {
        if (power.visible)
            power.clicked()
    }

    Component.onCompleted: if (root.controller) PcHistory.watch(root.controller.mqtt)

    RowLayout {
        anchors.fill: parent
        spacing: 0

        HomeIcon {
            Layout.preferredWidth: root.width * 10 / 30
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            myIcon: root.device.myIcon
            deviceId: root.device.id // qmllint disable type
        }
        Item { Layout.preferredWidth: root.width * 5 / 30 }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "offlineText"
                visible: root.mode === "offline"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: (LocaleState.language, LocaleState.trParams(root.view.offlineKey || "设备已离线"))
                font.pixelSize: 12
                color: PcswTone.of(root.view.offlineTone)
            }

            RoundButton {
                id: power
                objectName: "homePowerButton"
                // The card's Space key stands for this button; Tab moves over the cards.
                focusPolicy: Qt.NoFocus
                visible: root.mode === "power"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 30; height: 30
                padding: 0
                icon.source: "qrc:/Vandu/assets/images/pcsw_power.svg"
                icon.width: 18; icon.height: 18
                icon.color: "white"
                Accessible.name: root.view.pcOn ? qsTr("关机") : qsTr("开机")
                background: Rectangle {
                    radius: 15
                    color: root.view.pcOn ? ThemeState.primaryColor : PcswTone.grey
                    opacity: power.pressed ? 0.7 : 1
                }
                onClicked: {
                    if (!root.liveState || root.liveState.onStatus !== 1)
                        return
                    var on = root.view.pcOn
                    var label = on ? qsTr("关机") : qsTr("开机")
                    confirmDialog.createObject(root, {
                        title: LocaleState.fill(qsTr("首页开关机确认"), { act: label }),
                        code: on ? 1 : 2
                    })
                }
            }

            SensorPCSWHomeLoadBlock {
                objectName: "loadBlock"
                visible: root.mode === "load"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                loads: [["CPU", root.view.cpu], ["RAM", root.view.ram]]
            }

            SensorPCSWHomeLoadHDDBlock {
                objectName: "loadHddBlock"
                visible: root.mode === "loadHdd"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                loads: [["CPU", root.view.cpu], ["RAM", root.view.ram],
                        ["HDD", [root.view.hddLoad, root.view.hddTotalMb, root.view.hddWarn]]]
            }
        }
    }

    Component {
        id: confirmDialog
        MyDialog {
            property int code: 0
            objectName: "homePowerConfirm"
            dialogWidth: 320
            dialogHeight: 150
            cancelText: qsTr("取消")
            confirmText: qsTr("确认")
            confirmHandler: function (redraw, dialog) {
                if (root.controller)
                    root.controller.computerAction(root.device, dialog.code)
                return true
            }
        }
    }
}
