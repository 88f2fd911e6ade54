pragma ComponentBehavior: Bound

import QtCore
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Shapes
import Vandu

// "/sensor/pcsw/history": the last 30 minutes of one summary figure of the PC, drawn as a line
// over a grid (the chips choose the figure), with "Export CSV", which writes the shown series to
// a file the user picks.
VPage {
    id: page

    readonly property PCSWController pc: controller as PCSWController
    readonly property string uuid: pc ? pc.device.uuid : ""
    property int figure: argument && argument.figure !== undefined ? argument.figure : PcHistory.CpuLoad
    property int revision: 0
    readonly property var figureInfo: PcHistory.figures()[figure]
    readonly property var stats: (revision, PcHistory.summary(uuid, figure))

    function valueText(v) {
        var unit = page.figureInfo.unit
        if (unit === "B/s")
            return NumberUtils.byteToGB(v) + "/s"
        return (Math.round(v * 10) / 10) + unit
    }

    title: qsTr("历史曲线")
    background: Rectangle { color: ThemeState.backgroundColor }
    onBackPressed: Navigator.back()

    Connections {
        target: PcHistory
        function onChanged(uuid) { if (uuid === page.uuid) page.revision++ }
    }
    // The window moves on even without new figures.
    Timer { interval: 5000; running: true; repeat: true; onTriggered: page.revision++ }

    header: ToolBar {
        background: Rectangle { color: ThemeState.backgroundColor }
        implicitHeight: 48
        FlatToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "‹"
            font.pixelSize: 24
            Accessible.name: qsTr("返回")
            onClicked: Navigator.back()
        }
        Label {
            anchors.centerIn: parent
            text: page.title
            font.bold: true
            font.pixelSize: 17
            color: ThemeState.textColor
        }
        Button {
            objectName: "exportButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("导出CSV")
            flat: true
            enabled: page.stats.count > 0
            palette.buttonText: ThemeState.primaryColor
            onClicked: saveDialog.open()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: PcHistory.figures()
                delegate: Button {
                    required property var modelData
                    objectName: "figure_" + modelData.figure
                    text: qsTr(modelData.title)
                    checkable: true
                    checked: page.figure === modelData.figure
                    font.pixelSize: 12
                    padding: 6
                    // The style paints a checked button in the dark role and its text in brightText.
                    palette.button: ThemeState.chipColor
                    palette.dark: ThemeState.primaryColor
                    palette.buttonText: ThemeState.textColor
                    palette.brightText: ThemeState.onPrimaryColor
                    onClicked: page.figure = modelData.figure
                }
            }
        }

        Label {
            objectName: "figureTitle"
            text: qsTr(page.figureInfo.title)
            font.bold: true
            font.pixelSize: 18
            color: ThemeState.textColor
        }
        Label {
            objectName: "figureStats"
            text: page.stats.count > 0
                  ? LocaleState.fill(qsTr("历史统计"), { last: page.valueText(page.stats.last), min: page.valueText(page.stats.min), max: page.valueText(page.stats.max) })
                  : qsTr("暂无历史数据")
            font.pixelSize: 12
            color: PcswTone.grey
        }

        Rectangle {
            id: chartCard
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: ThemeState.cardColor

            Item {
                id: plot
                objectName: "plot"
                anchors.fill: parent
                anchors.leftMargin: 48
                anchors.rightMargin: 12
                anchors.topMargin: 12
                anchors.bottomMargin: 28

                Repeater {
                    model: 5
                    delegate: Item {
                        required property int index
                        width: plot.width
                        y: plot.height * index / 4
                        Rectangle { width: parent.width; height: 1; color: ThemeState.dividerColor }
                        Label {
                            x: -44
                            width: 40
                            y: -7
                            horizontalAlignment: Text.AlignRight
                            text: page.valueText(page.stats.top * (4 - index) / 4)
                            font.pixelSize: 9
                            color: PcswTone.grey
                        }
                    }
                }
                Label { y: plot.height + 6; text: qsTr("30分钟前"); font.pixelSize: 10; color: PcswTone.grey }
                Label { y: plot.height + 6; anchors.right: parent.right; text: qsTr("现在"); font.pixelSize: 10; color: PcswTone.grey }

                Shape {
                    objectName: "series"
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: ThemeState.primaryColor
                        strokeWidth: 2
                        fillColor: "transparent"
                        joinStyle: ShapePath.RoundJoin
                        PathPolyline {
                            path: (page.revision, PcHistory.points(page.uuid, page.figure, plot.width, plot.height))
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        nameFilters: ["CSV (*.csv)"]
        defaultSuffix: "csv"
        currentFolder: StandardPaths.standardLocations(StandardPaths.DocumentsLocation)[0]
        currentFile: currentFolder + "/" + PcHistory.figureKey(page.figure) + ".csv"
        onAccepted: Utils.toast(PcHistory.exportCsv(page.uuid, page.figure, selectedFile) ? qsTr("导出成功") : qsTr("导出失败"))
    }
}
