import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// "/sensor/pcsw/detail": one hardware area of the PC in detail, one row per item (each processor,
// graphics card, disk, network adapter, battery; the mainboard with its fans; the operating
// system). It uses the PCSWController of the PC switch screen, which keeps the rows of every
// area. Until the first message of the area arrives a thin waiting bar shows. Leaving (the back
// button or the system back action) asks the PC client for the summary again.
VPage {
    id: page

    readonly property PCSWController pc: controller as PCSWController
    readonly property string kind: argument && argument.type ? argument.type : "os"
    // Untyped: Qt 6.4 hands a null result of the conditional over as a script value.
    readonly property var rows: pc ? pc.detailModel(kind) : null

    title: argument && argument.title ? argument.title : ""
    background: Rectangle { color: ThemeState.backgroundColor }

    // Asks the PC client for the summary again. (Ways back that do not pass here — Escape, the
    // mouse's back button — reach the controller when the screen leaves the stack.)
    function leave() {
        if (page.pc)
            page.pc.leaveDetail()
        Navigator.back()
    }
    onBackPressed: leave()

    header: ToolBar {
        implicitHeight: 100
        background: Rectangle {
            color: ThemeState.backgroundColor
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: ThemeState.dividerColor }
        }
        FlatToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.topMargin: 4
            text: "‹"
            font.pixelSize: 24
            Accessible.name: qsTr("返回")
            onClicked: page.leave()
        }
        Label {
            objectName: "title"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            text: page.title
            font.bold: true
            font.pixelSize: 24
            color: ThemeState.textColor
        }
    }

    Rectangle {
        objectName: "waiting"
        visible: !page.rows || !page.rows.built
        x: 40
        y: page.width / 2
        width: page.width - 80
        height: 40
        radius: 8
        color: ThemeState.cardColor
        ProgressBar {
            anchors.centerIn: parent
            width: parent.width - 32
            indeterminate: true
        }
    }

    ListView {
        id: list
        objectName: "detailList"
        visible: page.rows && page.rows.built
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        clip: true
        model: page.rows
        // The rows and the footer read the page: a ListView footer cannot be a bound component in
        // Qt 6.4 (see docs/architecture.md).
        // qmllint disable unqualified
        delegate: PcswDetailBlock {
            required property var model
            width: list.width
            title: model.title
            subtitle: model.subtitle
            value: model.value
            unit: model.unit
            fraction: model.fraction
            networkStyle: model.networkStyle
            temperatureColouring: model.temperatureColouring
            batteryColouring: model.batteryColouring
            warning: model.warning
        }
        footer: Item {
            width: list.width
            height: fans.visible ? fans.implicitHeight + 16 : 0
            Rectangle {
                id: fans
                objectName: "fans"
                visible: page.kind === "mbd" && page.rows && page.rows.fans.length > 0
                y: 8
                width: parent.width
                implicitHeight: grid.implicitHeight + 24
                radius: 8
                color: ThemeState.cardColor
                GridLayout {
                    id: grid
                    anchors.centerIn: parent
                    columns: 3
                    columnSpacing: 12
                    rowSpacing: 12
                    Repeater {
                        model: page.rows ? page.rows.fans : []
                        delegate: Item {
                            id: fan
                            required property var modelData
                            readonly property bool hot: PcswHome.fanHot(fan.modelData)
                            readonly property color tint: fan.hot ? PcswTone.red : ThemeState.primaryColor
                            implicitWidth: 100
                            implicitHeight: 100
                            PcswLoadRing {
                                anchors.fill: parent
                                stroke: 4
                                fraction: 1
                                trackColor: "transparent"
                                fillColorOverride: fan.tint
                            }
                            Column {
                                anchors.centerIn: parent
                                Text {
                                    objectName: "fanSpeed"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: String(Math.round(fan.modelData))
                                    font.pixelSize: 18
                                    font.bold: true
                                    color: fan.tint
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: "rpm"
                                    font.pixelSize: 12
                                    color: PcswTone.grey
                                }
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
