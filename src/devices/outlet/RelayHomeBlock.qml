import QtQuick
import QtQuick.Controls.impl
import Vandu

// The home card's block of a one-relay device: its icon on the left and, at the right end, a small
// power button while the device is online (filled with the primary colour while the switch shows
// on; a tap switches it), or the firmware, sleep or offline word otherwise. The controller of the
// kind (`switcher`, made by the kind's block) sends the command and holds what it asked for until
// the device confirms it.
Item {
    id: block

    required property deviceModel device
    required property SubDataModel liveState
    property RelayController switcher: null

    readonly property bool online: liveState !== null && liveState.onStatus === 1

    implicitHeight: 45

    // The icon is centred in the left third of the block; the button or the state word sits at
    // the right end. Anchors, not a layout: one of these is on every card.
    HomeIcon {
        objectName: "blockIcon"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width / 3
        myIcon: block.device.myIcon
        deviceId: block.device.id // qmllint disable type
    }

    // A plain round button: one of these is on every card of the home, where a full
    // control's cost shows in the start-up.
    Rectangle {
        id: power
        objectName: "blockPower"
        signal clicked()
        readonly property bool on: block.switcher !== null && block.switcher.shownOn
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: block.online
        width: 30
        height: 30
        radius: width / 2
        color: power.on ? ThemeState.primaryColor : "grey"
        opacity: press.pressed ? 0.7 : 1
        border.width: block.switcher !== null && block.switcher.pending ? 2 : 0
        border.color: ThemeState.textColor
        Accessible.role: Accessible.Button
        Accessible.onPressAction: power.clicked()

        IconImage {
            anchors.centerIn: parent
            width: 18
            height: 18
            source: "qrc:/Vandu/assets/images/devices/relay_power.svg"
            color: "white"
        }
        // Takes the press, so that a tap on the button does not also open the device.
        MouseArea {
            id: press
            anchors.fill: parent
            onClicked: power.clicked()
        }
        onClicked: if (block.switcher) block.switcher.toggle()
    }

    Text {
        objectName: "blockState"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // The right half of the block, as the button's place.
        width: parent.width / 2
        horizontalAlignment: Text.AlignRight
        visible: !block.online
        elide: Text.ElideRight
        font.pixelSize: 12
        readonly property bool ota: block.liveState !== null && block.liveState.otaStatus === 1
        readonly property bool asleep: block.liveState !== null && block.liveState.sleepStatus === 1
        text: ota ? qsTr("固件更新") : asleep ? qsTr("设备休眠") : qsTr("设备已离线")
        color: ota ? "#FF1744" : asleep ? "#00E5FF" : "grey"
    }
}
