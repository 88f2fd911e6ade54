import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The common frame of a home card: the device kind's block on top, then the device name (bold,
// 13, one line) and, in grey 11, "共享设备" for a device shared to the user or else its room.
// A tap opens the device's screen.
//
// Keyboard: Tab reaches every card in reading order; Enter (or Return) opens the device's screen;
// Space toggles the device where its block offers a toggle (a block declares `function toggle()`,
// the PC switch's power button) and does nothing else.
//
// The kind block is the file that the device kind's descriptor names (HomeController.homeBlockUrl),
// made once by the loader below. A block declares what it is given as typed required properties:
//     required property deviceModel device       // the record
//     required property SubDataModel liveState   // the live record, or an empty one while there is none
//     required property HomeController controller // only kinds whose descriptor says blockTakesController
// A type without a block leaves an empty box.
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
        if (String(blockUrl) === _loadedUrl)
            return
        _loadedUrl = String(blockUrl)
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
        }
        // The block follows a renamed record and the record that takes over from the stand-in; a
        // cell that holds no device leaves its block as it was until the block goes.
        Binding {
            target: block.item
            property: "device"
            value: card.device
            when: block.item !== null && card.device !== undefined && card.device !== null
        }
        Binding {
            target: block.item
            property: "liveState"
            value: card.liveState
            when: block.item !== null && card.liveState !== null
        }

        Item {
            objectName: "nameSpacer"
            Layout.fillWidth: true
            Layout.preferredHeight: HomeLayout.nameSpacingFor(card.windowWidth)
        }

        // Text rather than Label: two of these are on every card, and the card sets font and
        // colour itself.
        Text {
            objectName: "deviceName"
            Layout.fillWidth: true
            text: card.device ? card.device.deviceName : ""
            font.bold: true
            font.pixelSize: 13
            maximumLineCount: 1
            elide: Text.ElideRight
            color: ThemeState.textColor
        }

        Text {
            objectName: "roomLine"
            Layout.fillWidth: true
            text: card.device ? (card.device.share !== 0 ? qsTr("共享设备")
                                : (LocaleState.language, LocaleState.roomName(card.device.roomName))) : ""
            font.pixelSize: 11
            maximumLineCount: 1
            elide: Text.ElideRight
            color: "grey"
        }
    }

    function open() {
        if (card.controller && card.device)
            card.controller.toDevicePage(card.device)
    }

    activeFocusOnTab: card.visible && card.device !== undefined && card.device !== null
    Accessible.role: Accessible.Button
    Accessible.name: card.device ? card.device.deviceName : ""
    Keys.onReturnPressed: (event) => { card.open(); event.accepted = true }
    Keys.onEnterPressed: (event) => { card.open(); event.accepted = true }
    Keys.onSpacePressed: (event) => {
        // Taken here in every case, so that Space never reaches anything behind the card.
        event.accepted = true
        var kindBlock = block.item
        if (kindBlock && typeof kindBlock["toggle"] === "function")
            kindBlock["toggle"]()
    }

    TapHandler {
        onTapped: card.open()
    }
}
