import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// "/sensor/plant": the plant sensor's six readings, each with the word that rates it, under a
// collapsing title bar (130 high at the top, 56 when scrolled) that shows the device icon, its name
// and when its last status came. Pulling down asks the sensor for its state. The readings of the
// last status show whether the sensor is online or not.
VPage {
    id: page

    readonly property PlantController plant: controller as PlantController
    readonly property var device: plant ? plant.device : null
    readonly property var cards: plant ? plant.readings.cards : []

    title: device ? device.deviceName : ""
    background: Rectangle { color: ThemeState.backgroundColor }

    Rectangle {
        id: bar
        objectName: "plantBar"
        readonly property real expandedHeight: 130
        readonly property real collapsedHeight: 56
        readonly property real scrolled: Math.max(0, list.listView.contentY - list.listView.originY)
        readonly property real openness: Math.max(0, Math.min(1, (height - collapsedHeight) / (expandedHeight - collapsedHeight)))
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Math.max(collapsedHeight, expandedHeight - scrolled)
        color: ThemeState.backgroundColor
        z: 10

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: bar.collapsedHeight
            spacing: 0
            FlatToolButton {
                objectName: "backButton"
                text: "‹"
                font.pixelSize: 28
                Layout.leftMargin: 4
                onClicked: Navigator.back()
            }
            Label {
                objectName: "collapsedTitle"
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: 18
                color: ThemeState.textColor
                elide: Text.ElideRight
                opacity: 1 - bar.openness
            }
            FlatToolButton {
                objectName: "settingsButton"
                Layout.rightMargin: 8
                ToolTip.text: page.title
                ToolTip.visible: hovered && page.title !== ""
                contentItem: Item {
                    IconImage {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        source: "qrc:/Vandu/assets/images/devices/device_gear.svg"
                        color: ThemeState.textColor
                    }
                }
                onClicked: Navigator.open("/sensor/plant/setting", page.device)
            }
        }

        RowLayout {
            objectName: "expandedRow"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.bottomMargin: 10
            spacing: 12
            opacity: bar.openness
            visible: opacity > 0
            Item {
                objectName: "deviceIcon"
                // Shared with the home card's icon, so that it can move between card and screen.
                readonly property string heroTag: "deviceId_" + (page.device ? page.device.id : 0)
                Layout.preferredWidth: 50
                Layout.preferredHeight: 50
                ImageUtilsIcon {
                    anchors.fill: parent
                    name: page.device ? page.device.myIcon : ""
                    size: 50
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "deviceName"
                    Layout.fillWidth: true
                    text: page.title
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    color: ThemeState.textColor
                }
                Label {
                    objectName: "updatedText"
                    Layout.fillWidth: true
                    text: page.plant ? page.plant.updatedText : ""
                    font.pixelSize: 10
                    color: "grey"
                    elide: Text.ElideRight
                }
            }
        }
    }

    RefreshList {
        id: list
        objectName: "readingList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        spacing: 10
        model: page.cards
        delegate: PlantReadingCard {
            required property var modelData
            objectName: "readingCard"
            x: 16
            width: list.width - 32 // qmllint disable unqualified
            entry: modelData
        }
        // A ListView footer cannot be a bound component in Qt 6.4, so the file is not bound (see
        // docs/architecture.md).
        footer: Item { width: list.width; height: 20 } // qmllint disable unqualified
        onRefreshRequested: page.plant.getMessage(page.plant.refreshController)
        Connections {
            target: page.plant ? page.plant.refreshController : null
            function onRefreshFinished(success) { list.finishRefresh(success) }
        }
    }
}
