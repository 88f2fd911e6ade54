pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// The bottom bar of a relay screen: switch, countdown and timer, each a round icon button with its
// label under it; all three take the colour of the switch's state. Countdown and timer open the
// device's job list.
Item {
    id: bar

    property RelayController relay: null
    readonly property bool on: relay !== null && relay.shownOn
    readonly property color buttonColor: on ? "#68B693" : "#31383E"

    implicitHeight: 96

    component BarItem: ColumnLayout {
        id: item
        property string icon
        property string label
        signal clicked()
        spacing: 6
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        RoundButton {
            objectName: "barButton"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 52
            implicitHeight: 52
            background: Rectangle { radius: width / 2; color: bar.buttonColor }
            contentItem: Item {
                IconImage {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    source: item.icon
                    color: "white"
                }
            }
            onClicked: item.clicked()
        }
        Label {
            objectName: "barLabel"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: item.label
            color: "white"
            font.pixelSize: 14
            elide: Text.ElideRight
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        BarItem {
            objectName: "powerItem"
            icon: "qrc:/Vandu/assets/images/devices/relay_power.svg"
            label: bar.on ? qsTr("关电源") : qsTr("开电源")
            onClicked: bar.relay.toggle()
        }
        BarItem {
            objectName: "countdownItem"
            icon: "qrc:/Vandu/assets/images/devices/relay_countdown.svg"
            label: qsTr("开关倒计时")
            onClicked: Navigator.open(bar.relay.sceneRoute, bar.relay.device)
        }
        BarItem {
            objectName: "timerItem"
            icon: "qrc:/Vandu/assets/images/devices/relay_timer.svg"
            label: qsTr("开关定时")
            onClicked: Navigator.open(bar.relay.sceneRoute, bar.relay.device)
        }
    }
}
