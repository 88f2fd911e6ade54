import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The 60-pixel strip under the PC monitor's title: the device icon (tap: choose another icon) and
// at the right the state line: the running time in the digital font while the PC client reports
// it, "..." before that, and the offline notice with the last time seen.
Item {
    id: strip

    property PCSWController pc: null
    readonly property var device: pc ? pc.device : null
    readonly property bool running: pc !== null && pc.upSeconds >= 1 // qmllint disable type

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
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            ImageUtilsIcon {
                anchors.fill: parent
                name: strip.device ? strip.device.myIcon : ""
                size: 40
            }
            TapHandler {
                onTapped: Navigator.open("/sensor/setting/device_icons", strip.device,
                                         function (result) { strip.pc.applyIconResult(result) })
            }
        }

        Item { Layout.fillWidth: true }

        RowLayout {
            objectName: "stateLine"
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            Layout.maximumWidth: strip.width - 100
            spacing: 0
            clip: true
            Label {
                objectName: "stateText"
                Layout.alignment: Qt.AlignBaseline
                Layout.maximumWidth: strip.width - 100 - (runTime.visible ? runTime.implicitWidth : 0)
                text: strip.pc ? strip.pc.stateText + (strip.running ? ": " : "") : ""
                color: strip.running || !strip.pc ? PcswTone.grey : PcswTone.of(strip.pc.stateColor)
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            Label {
                id: runTime
                objectName: "runTime"
                Layout.alignment: Qt.AlignBaseline
                visible: strip.running
                text: strip.pc && strip.running ? strip.pc.coverRunTime(strip.pc.upSeconds) : "" // qmllint disable type
                color: PcswTone.grey
                font.family: ThemeState.digiFontFamily
                font.pixelSize: 18
            }
        }
    }
}
