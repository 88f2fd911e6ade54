pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The PC switch screen's bottom bar: power, restart, forced off, power-on at mains return and,
// when the card has a power lock, the lock. Restart and forced off are dimmed and ignore taps
// while the PC is off. Every button asks for confirmation before its command is sent.
Rectangle {
    id: root

    property PCSWController pc: null
    signal confirmRequested(string label, int code)

    readonly property bool pcOn: pc ? pc.pcOn : false

    implicitHeight: 84
    color: ThemeState.cardColor

    component BarButton: Column {
        id: item
        property string key
        property string label
        property string iconName
        property color tint: PcswTone.grey
        property bool dimmed: false
        signal activated()
        spacing: 4
        Layout.fillWidth: true
        RoundButton {
            id: button
            objectName: "bar_" + item.key
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44; height: 44
            padding: 0
            flat: item.dimmed
            icon.source: "qrc:/Vandu/assets/images/" + item.iconName + ".svg"
            icon.width: 22; icon.height: 22
            icon.color: item.dimmed ? Qt.rgba(1, 1, 1, 0.45) : "white"
            Accessible.name: item.label
            background: Rectangle {
                radius: 22
                color: item.tint
                opacity: item.dimmed ? 0.3 : (button.pressed ? 0.75 : 1)
                border.width: button.visualFocus ? 2 : 0
                border.color: ThemeState.textColor
            }
            onClicked: item.activated()
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: item.label
            font.pixelSize: 14
            color: PcswTone.grey
            opacity: item.dimmed ? 0.5 : 1
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 0

        BarButton {
            key: "power"
            label: root.pcOn ? qsTr("关机") : qsTr("开机")
            iconName: "pcsw_power"
            onActivated: root.confirmRequested(label, root.pcOn ? 1 : 2)
        }
        BarButton {
            key: "restart"
            label: qsTr("重启")
            iconName: "pcsw_restart"
            dimmed: !root.pcOn
            onActivated: if (root.pcOn) root.confirmRequested(label, 3)
        }
        BarButton {
            key: "forcePower"
            label: qsTr("强制关机")
            iconName: "pcsw_force"
            dimmed: !root.pcOn
            onActivated: if (root.pcOn) root.confirmRequested(label, 4)
        }
        BarButton {
            key: "auto"
            label: qsTr("来电自启")
            iconName: "pcsw_auto"
            tint: root.pc && root.pc.autoPowerOn ? ThemeState.primaryColor : PcswTone.grey
            onActivated: root.confirmRequested(label, 5)
        }
        BarButton {
            key: "lock"
            visible: root.pc && root.pc.lockState >= 0
            label: root.pc && root.pc.lockState === 1 ? qsTr("已上锁") : qsTr("无锁")
            iconName: root.pc && root.pc.lockState === 1 ? "pcsw_lock" : "pcsw_unlock"
            tint: root.pc && root.pc.lockState === 1 ? PcswTone.red : PcswTone.grey
            onActivated: root.confirmRequested(qsTr("电源锁"), 6)
        }
    }
}
