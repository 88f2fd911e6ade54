import QtQuick
import QtQuick.Controls
import Vandu

VPage {
    header: ToolBar {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            FlatToolButton { text: "‹"; font.pixelSize: 24; onClicked: Navigator.back() }
            Label { text: "页面不存在"; anchors.verticalCenter: parent.verticalCenter; font.bold: true }
        }
    }
    Label {
        objectName: "notFoundText"
        anchors.centerIn: parent
        text: "页面不存在"
    }
}
