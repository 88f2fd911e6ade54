pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The PC monitor's bottom bar: shut down, restart and the boot card. The PC client can shut its
// computer down or restart it but cannot switch it on, so the power item always asks to shut down
// (also when it reads "开机"), and the boot-card item points to the power-switch card. Restart and
// the boot card ignore taps while the PC is reported off.
Rectangle {
    id: root

    property PCSWController pc: null
    // Only the boot-card item (the offline screen shows it on its own).
    property bool bootCardOnly: false
    signal confirmRequested(string label, int code)
    signal bootCardRequested()

    readonly property bool pcOn: pc ? pc.pcOn : false

    implicitHeight: 84
    color: bootCardOnly ? "transparent" : ThemeState.cardColor

    component BarButton: Column {
        id: item
        property string key
        property string label
        property string iconName
        property color tint: PcswTone.grey
        property color iconTint: "white"
        signal activated()
        spacing: 4
        Layout.fillWidth: true
        RoundButton {
            id: button
            objectName: "bar_" + item.key
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44; height: 44
            padding: 0
            icon.source: "qrc:/Vandu/assets/images/" + item.iconName + ".svg"
            icon.width: 22; icon.height: 22
            icon.color: item.iconTint
            Accessible.name: item.label
            background: Rectangle {
                radius: 22
                color: item.tint
                opacity: button.pressed ? 0.75 : 1
                border.width: button.visualFocus ? 2 : 0
                border.color: ThemeState.textColor
            }
            onClicked: item.activated()
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: item.label
            font.pixelSize: 12
            color: PcswTone.grey
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 0

        BarButton {
            key: "power"
            visible: !root.bootCardOnly
            label: root.pcOn ? qsTr("关机") : qsTr("开机")
            iconName: "pcsw_power"
            tint: root.pcOn ? ThemeState.primaryColor : PcswTone.grey
            // Shutting down is all the PC client can do, whatever the label says.
            onActivated: root.confirmRequested(qsTr("关机"), 1)
        }
        BarButton {
            key: "restart"
            visible: !root.bootCardOnly
            label: qsTr("重启")
            iconName: "pcsw_restart"
            tint: root.pcOn ? ThemeState.primaryColor : (ThemeState.isDark ? "#141414" : "#EEEEEE")
            iconTint: root.pcOn ? "white" : (ThemeState.isDark ? "#4B4A4A" : "#D8D6D6")
            onActivated: if (root.pcOn) root.confirmRequested(qsTr("重启"), 3)
        }
        BarButton {
            key: "bootCard"
            label: qsTr("开机卡")
            iconName: "pcmonitor_card"
            tint: "#FFC107"
            onActivated: if (root.pcOn) root.bootCardRequested()
        }
    }
}
