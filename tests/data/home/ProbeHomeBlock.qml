import QtQuick
import Vandu

// A kind block for a made-up product type: it shows which device and live record it was given.
Item {
    required property deviceModel device
    required property SubDataModel liveState
    readonly property string uuid: device.uuid
}
