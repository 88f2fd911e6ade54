import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The common frame of a home card: the device kind's block on top, then the device name (bold,
// 13, one line) and, in grey 11, "共享设备" for a device shared to the user or else its room.
// A tap opens the device's screen.
//
// The kind block is the module's file named for the product type (HomeController.homeBlockUrl);
// it receives `device` (the record) and `liveState` (the device's live record, or an empty one
// while there is none) and, for the power switch and the PC monitor, `controller` (the home
// controller). A type without a block leaves an empty box.
//
// The card reads the live record only through `liveState`, a per-device object: a message for one
// device redraws that device's card and no other.
Rectangle {
    id: card

    property var device
    property HomeController controller: null
    // The window width the spacing rule is read from.
    property real windowWidth: width

    readonly property string deviceType: device ? device.type : ""
    readonly property SubDataModel liveState: {
        if (!controller || !device)
            return null
        controller.liveStatesRevision // a record made by a seed or a first message takes over
        return controller.liveStateOf(device.uuid)
    }
    readonly property url blockUrl: controller ? controller.homeBlockUrl(deviceType) : ""

    radius: 10
    color: ThemeState.cardColor

    // The url whose block is loaded: the url may be known while the card is made (its change
    // signal fires then) and again at its completion; the block is made once.
    property string _loadedUrl: ""

    function loadBlock() {
        if (blockUrl.toString() === _loadedUrl)
            return
        _loadedUrl = blockUrl.toString()
        if (_loadedUrl === "") {
            block.source = ""
            return
        }
        var props = { device: card.device, liveState: card.liveState }
        if (controller.homeBlockTakesController(deviceType))
            props.controller = card.controller
        block.setSource(blockUrl, props)
    }
    onBlockUrlChanged: loadBlock()
    Component.onCompleted: loadBlock()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 0

        Loader {
            id: block
            objectName: "kindBlock"
            Layout.fillWidth: true
            Layout.fillHeight: true
            onLoaded: {
                item.device = Qt.binding(function () { return card.device })
                item.liveState = Qt.binding(function () { return card.liveState })
            }
        }

        Item {
            objectName: "nameSpacer"
            Layout.fillWidth: true
            Layout.preferredHeight: HomeLayout.nameSpacingFor(card.windowWidth)
        }

        Label {
            objectName: "deviceName"
            Layout.fillWidth: true
            text: card.device ? card.device.deviceName : ""
            font.bold: true
            font.pixelSize: 13
            maximumLineCount: 1
            elide: Text.ElideRight
            color: ThemeState.textColor
        }

        Label {
            objectName: "roomLine"
            Layout.fillWidth: true
            text: card.device ? (card.device.share !== 0 ? qsTr("共享设备") : card.device.roomName) : ""
            font.pixelSize: 11
            maximumLineCount: 1
            elide: Text.ElideRight
            color: "grey"
        }
    }

    TapHandler {
        onTapped: if (card.controller && card.device) card.controller.toDevicePage(card.device)
    }
}
