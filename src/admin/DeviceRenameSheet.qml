import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// Renaming a device: a sheet 200 high titled "设备名称" with the name field (starting with the
// current name, focused) and "提交". The typed text starts empty and follows each edit, so
// "提交" without typing is refused by deviceUpdate with "无改变". Closes itself on success.
MyShowModalBottomSheet {
    id: sheet

    property SensorSettingController controller: null
    property string typed: ""

    objectName: "renameSheet"
    sheetHeight: 200
    title: qsTr("设备名称")

    Connections {
        target: sheet.controller
        function onDeviceUpdated(key, value) { if (key === "deviceName") sheet.close() }
    }

    // Loaded by the sheet's Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
    // qmllint disable unqualified
    content: Component {
        ColumnLayout {
            spacing: 12
            TextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                placeholderText: qsTr("设备名称")
                text: sheet.controller ? sheet.controller.device.deviceName : ""
                focus: true
                onTextEdited: sheet.typed = text
                // The field is made before the sheet is shown, when it cannot take the focus yet.
                Connections {
                    target: sheet
                    function onOpened() { nameField.forceActiveFocus() }
                }
            }
            PrimaryButton {
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: qsTr("提交")
                onClicked: if (sheet.controller) sheet.controller.deviceUpdate("deviceName", sheet.typed, false)
            }
            Item { Layout.fillHeight: true }
        }
    }
    // qmllint enable unqualified
}
