import QtQuick

// A kind block for a made-up product type: it shows which device and live record it was given.
Item {
    property var device
    property QtObject liveState
    property var controller
    readonly property string uuid: device ? device.uuid : ""
}
