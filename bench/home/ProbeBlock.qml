import QtQuick
import Vandu
import Bench

// A stand-in kind block that counts, per device, how often it was built and how often it redrew
// because of its device's live record.
Item {
    id: block

    property var device
    property SubDataModel liveState
    property var controller

    readonly property string uuid: device ? device.uuid : ""

    Text {
        anchors.centerIn: parent
        // Each evaluation of this binding is one redraw of the block for its live record.
        text: RedrawProbe.hit(block.uuid, block.liveState ? block.liveState.lastMsg : null)
    }

    // The uuid is kept: the device may be gone from the card when it is destroyed.
    property string builtFor: ""
    Component.onCompleted: { builtFor = block.uuid; RedrawProbe.created(builtFor) }
    Component.onDestruction: RedrawProbe.destroyed(builtFor)
}
