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
        // No area of its own: a full-window item above an open sheet would take the sheet's
        // mouse-wheel turns (the overlay drops a turn whose topmost item lies outside the modal
        // sheet). Only the toast, and the loading cover while it shows, have a size.
        readonly property real areaWidth: parent ? parent.width : 0
        readonly property real areaHeight: parent ? parent.height : 0
        width: 0
        height: 0
        z: 1000000

        Rectangle {
            objectName: "toast"
            visible: ToastLayer.toastVisible
            x: (layer.areaWidth - width) / 2
            y: layer.areaHeight - 96 - height
            width: Math.min(toastLabel.implicitWidth + 32, layer.areaWidth - 48)
            height: toastLabel.implicitHeight + 20
            radius: 8
            color: ThemeState.primaryColor
            Label {
                id: toastLabel
                anchors.centerIn: parent
                width: Math.min(implicitWidth, layer.areaWidth - 80)
                wrapMode: Text.Wrap
                color: ThemeState.onPrimaryColor
                text: ToastLayer.toastText
            }
        }

        MouseArea {
            objectName: "loading"
            width: layer.areaWidth
            height: layer.areaHeight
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
