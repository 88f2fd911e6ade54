import QtQuick
import QtQuick.Controls
import Vandu

// Toasts and loading indicators above every screen and every popup. Sheets and dialogs are
// popups, drawn in the window's overlay above the content; the layer lives in that overlay too,
// with a z above any popup's, so a toast shown while a sheet is open is seen.
Item {
    id: overlay

    Item {
        id: layer
        objectName: "toastLayer"
        parent: overlay.Overlay.overlay
        anchors.fill: parent
        z: 1000000

        Rectangle {
            objectName: "toast"
            visible: ToastLayer.toastVisible
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 96
            width: Math.min(toastLabel.implicitWidth + 32, layer.width - 48)
            height: toastLabel.implicitHeight + 20
            radius: 8
            color: ThemeState.primaryColor
            Label {
                id: toastLabel
                anchors.centerIn: parent
                width: Math.min(implicitWidth, layer.width - 80)
                wrapMode: Text.Wrap
                color: ThemeState.onPrimaryColor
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
}
