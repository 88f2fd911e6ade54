import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The 60-pixel strip under a relay screen's title: the device icon (tap: choose another icon), the
// state line (the running time in the digital font) and, while online and the status carries a
// signal, the Wi-Fi strength.
Item {
    id: strip

    property RelayController relay: null
    readonly property var device: relay ? relay.device : null

    implicitHeight: 60

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        Item {
            objectName: "deviceIcon"
            // Shared with the home card's icon, so that it can move between card and screen.
            readonly property string heroTag: "deviceId_" + (strip.device ? strip.device.id : 0)
            Layout.preferredWidth: 60
            Layout.preferredHeight: 60
            ImageUtilsIcon {
                anchors.fill: parent
                name: strip.device ? strip.device.myIcon : ""
                size: 60
            }
            TapHandler {
                onTapped: Navigator.open("/sensor/setting/device_icons", strip.device,
                                         function (result) { strip.relay.applyIconResult(result) })
            }
        }

        Row {
            objectName: "stateLine"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0
            clip: true
            Label {
                objectName: "stateText"
                anchors.baseline: runTime.visible ? runTime.baseline : undefined
                text: strip.relay ? strip.relay.stateText : ""
                color: "white"
                font.pixelSize: 14
                elide: Text.ElideRight
                width: Math.min(implicitWidth, parent.width - (runTime.visible ? runTime.implicitWidth : 0))
            }
            Label {
                id: runTime
                objectName: "runTime"
                visible: text !== ""
                text: strip.relay ? strip.relay.runTimeText : ""
                color: "white"
                font.family: ThemeState.digiFontFamily
                font.pixelSize: 18
            }
        }

        WifiBars {
            objectName: "wifiIcon"
            visible: strip.relay !== null && strip.relay.online && strip.relay.wifiLevel > 0
            level: strip.relay ? strip.relay.wifiLevel : 0
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
