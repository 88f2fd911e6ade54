import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// The indicator-light panel: a sheet 150 high titled "指示灯设置" with three choices side by side,
// each a symbol over its label: on (mode 1, primary colour), off (0, grey), blinking (2, yellow).
// A choice sends the mode and closes the sheet.
MyShowModalBottomSheet {
    id: sheet

    property SensorSettingController controller: null

    objectName: "ledSheet"
    sheetHeight: 150
    title: qsTr("指示灯设置")

    Connections {
        target: sheet.controller
        function onLedSet(mode) { sheet.close() }
    }

    // Loaded by the sheet's Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
    // qmllint disable unqualified
    content: Component {
        RowLayout {
            spacing: 0
            Repeater {
                model: [
                    { label: qsTr("指示灯开启"), mode: 1, tint: ThemeState.primaryColor, name: "ledOn" },
                    { label: qsTr("指示灯关闭"), mode: 0, tint: "grey", name: "ledOff" },
                    { label: qsTr("指示灯闪烁"), mode: 2, tint: "#FFC107", name: "ledBlink" }
                ]
                delegate: Item {
                    id: choice
                    required property var modelData
                    objectName: modelData.name
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Column {
                        anchors.centerIn: parent
                        spacing: 6
                        IconImage {
                            anchors.horizontalCenter: parent.horizontalCenter
                            source: "qrc:/Vandu/assets/images/light.svg"
                            sourceSize.width: 32
                            sourceSize.height: 32
                            color: choice.modelData.tint
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: choice.modelData.label
                            color: ThemeState.textColor
                        }
                    }
                    TapHandler {
                        onTapped: if (sheet.controller) sheet.controller.ledSetting(choice.modelData.mode)
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
