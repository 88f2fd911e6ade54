import QtQuick
import QtQuick.Controls
import Vandu

// The weekday sheet of the add screen (showWeekday): seven chips, Sunday first, each a quarter of
// the window wide, in the primary colour when its day is chosen and grey otherwise. A chip flips
// its day; "确定" closes the sheet and asks for the time (confirmed()).
MyShowModalBottomSheet {
    id: sheet

    property SceneController scene: null

    signal confirmed()

    objectName: "sceneWeekdaySheet"
    sheetHeight: 220
    titleBar: "submitButton"
    buttonHandler: function (s) { s.close(); sheet.confirmed() }

    // Loaded by the sheet's Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
    // qmllint disable unqualified
    content: Component {
        Flow {
            padding: 8
            spacing: 0
            Repeater {
                model: sheet.scene ? sheet.scene.weekdayNames : []
                delegate: Item {
                    id: chipCell
                    required property string modelData
                    required property int index
                    readonly property bool chosen: sheet.scene.weekdays[index] === true
                    width: (sheet.width - 16) / 4
                    height: 48
                    Rectangle {
                        objectName: "weekdayChip_" + chipCell.index
                        anchors.fill: parent
                        anchors.margins: 4
                        radius: 20
                        color: chipCell.chosen ? ThemeState.primaryColor : "grey"
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                radius: 7
                                color: "transparent"
                                border.color: "white"
                                border.width: 2
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 6
                                    height: 6
                                    radius: 3
                                    color: "white"
                                    visible: chipCell.chosen
                                }
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chipCell.modelData
                                color: "white"
                                font.pixelSize: 14
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: sheet.scene.toggleWeekday(chipCell.index)
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
