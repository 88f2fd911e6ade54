import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// A room tab without devices. On the all-devices tab: an icon and "绑定设备" (18), a tap opens
// the catalogue to add a device. On a room's tab: a card 120 pixels high with a grey icon and
// "此房间无设备" in grey (18, at most 3 lines).
Item {
    id: root

    property bool allDevices: true

    implicitHeight: allDevices ? 200 : 120

    Column {
        objectName: "bindView"
        visible: root.allDevices
        anchors.centerIn: parent
        spacing: 10
        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Vandu/assets/images/home_bind.svg"
            sourceSize.width: 48
            sourceSize.height: 48
            color: ThemeState.primaryColor
        }
        Label {
            objectName: "bindText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("绑定设备")
            font.pixelSize: 18
            color: ThemeState.textColor
        }
        TapHandler {
            onTapped: Navigator.open("/add_device")
        }
    }

    Rectangle {
        objectName: "emptyRoomCard"
        visible: !root.allDevices
        anchors.fill: parent
        radius: 10
        color: ThemeState.cardColor
        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            IconImage {
                source: "qrc:/Vandu/assets/images/home_empty_room.svg"
                sourceSize.width: 36
                sourceSize.height: 36
                color: "grey"
            }
            Label {
                objectName: "emptyRoomText"
                Layout.fillWidth: true
                text: qsTr("此房间无设备")
                font.pixelSize: 18
                color: "grey"
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }
}
