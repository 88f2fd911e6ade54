import QtQuick
import QtQuick.Controls
import Vandu

// Toasts and loading indicators above every screen.
Item {
    id: overlay

    Rectangle {
        objectName: "toast"
        visible: ToastLayer.toastVisible
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        width: Math.min(toastLabel.implicitWidth + 32, overlay.width - 48)
        height: toastLabel.implicitHeight + 20
        radius: 8
        color: "#17D49D"
        Label {
            id: toastLabel
            anchors.centerIn: parent
            width: Math.min(implicitWidth, overlay.width - 80)
            wrapMode: Text.Wrap
            color: "white"
            text: ToastLayer.toastText
        }
    }

    MouseArea {
        objectName: "loading"
        anchors.fill: parent
        visible: ToastLayer.loadingCount > 0
        Rectangle {
            anchors.centerIn: parent
            width: 120
            height: 110
            radius: 10
            color: "#CC222222"
            Column {
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                Label { color: "white"; text: qsTr("加载中"); anchors.horizontalCenter: parent.horizontalCenter }
            }
        }
    }
}
