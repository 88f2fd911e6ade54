import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// The 60-pixel header row of the PC switch screen: at the left the PC screen thumbnail (a tap
// enlarges it) or the device icon (a tap opens the icon screen); in the middle the case
// temperature in the digital font with a thermometer (red from 61 °C) and the state line; at the
// right the signal bars and the "HomeKit" mark.
Item {
    id: root

    property PCSWController pc: null
    readonly property bool showPicture: pc && pc.online && pc.pcOn && pc.hasScreenPicture

    implicitHeight: 60

    RowLayout {
        anchors.fill: parent
        spacing: 10

        Item {
            objectName: "thumbnailBox"
            Layout.preferredWidth: 60
            Layout.preferredHeight: 60

            Rectangle {
                objectName: "thumbnail"
                visible: root.showPicture
                anchors.centerIn: parent
                width: 40; height: 30
                radius: 3
                color: "black"
                clip: true
                LoadPcScreen {
                    anchors.centerIn: parent
                    width: 39
                    height: paintedHeightFor > 0 ? Math.min(29, paintedHeightFor) : 29
                    targetWidth: 39
                    image: root.pc ? root.pc.screenPicture : undefined // qmllint disable type
                }
                TapHandler { onTapped: enlarged.createObject(root) }
            }
            HomeIcon {
                objectName: "deviceIcon"
                visible: !root.showPicture
                anchors.centerIn: parent
                scale: 40 / 45
                myIcon: root.pc ? root.pc.device.myIcon : "logo"
                deviceId: root.pc ? root.pc.device.id : 0 // qmllint disable type
                TapHandler {
                    onTapped: Navigator.open("/sensor/setting/device_icons", root.pc.device, function (icon) {
                        root.pc.applyIconResult(icon)
                    })
                }
            }
        }

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Row {
                objectName: "caseTemperature"
                visible: root.pc && root.pc.online
                spacing: 2
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("机箱温度") + ": "
                    font.pixelSize: 12
                    color: PcswTone.grey
                }
                Label {
                    objectName: "boxTemp"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.pc ? root.pc.boxTemp : ""
                    font.family: ThemeState.digiFontFamily
                    font.pixelSize: 18
                    color: ThemeState.textColor
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: " °C"
                    font.pixelSize: 12
                    color: PcswTone.grey
                }
                IconImage {
                    objectName: "thermometer"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16; height: 16
                    source: "qrc:/Vandu/assets/images/pcsw_thermometer.svg"
                    color: root.pc && root.pc.boxTempHot(root.pc.boxTemp) ? PcswTone.red : PcswTone.green
                }
            }
            Label {
                objectName: "stateLine"
                width: parent.width
                text: root.pc ? (LocaleState.language, root.pc.stateLine) : ""
                elide: Text.ElideRight
                font.pixelSize: 12
                color: root.pc ? PcswTone.of(root.pc.stateColor) : PcswTone.grey
            }
        }

        Column {
            Layout.preferredWidth: 60
            Layout.alignment: Qt.AlignVCenter
            visible: root.pc && root.pc.online
            spacing: 2
            IconImage {
                objectName: "signal"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22; height: 22
                source: root.pc ? "qrc:/Vandu/assets/images/pcsw_signal_" + root.pc.rssiPerToThree(root.pc.rssi) + ".svg" : ""
                color: ThemeState.iconColor
            }
            Label {
                objectName: "homekitMark"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.pc && root.pc.hm === 1
                text: "HomeKit"
                font.pixelSize: 10
                color: PcswTone.deepOrange
            }
        }
    }

    Component {
        id: enlarged
        MyDialog {
            objectName: "thumbnailDialog"
            dialogWidth: 422
            dialogHeight: 300
            cancelText: ""
            confirmText: qsTr("关闭")
            // Loaded by a Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
            // qmllint disable unqualified
            body: Component {
                Item {
                    implicitHeight: 200
                    LoadPcScreen {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 272
                        height: Math.max(1, paintedHeightFor)
                        targetWidth: 272
                        image: root.pc ? root.pc.screenPicture : undefined // qmllint disable type
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
