import QtQuick
import Vandu

// A device's icon on its home card: drawn from its "myIcon" name at 45 pixels without a loading
// placeholder, centred in a 45 by 45 box. The device screens show the same icon in their header
// under the same tag ("deviceId_" + the device id), so it can move between card and screen.
Item {
    id: root

    property string myIcon: "logo"
    property var deviceId: 0
    readonly property string heroTag: "deviceId_" + deviceId

    implicitWidth: 45
    implicitHeight: 45

    ImageUtilsIcon {
        objectName: "homeIcon"
        anchors.centerIn: parent
        name: root.myIcon
        placeholder: false
        size: 45
    }
}
