import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The confirmation sheet: 150 high, the "miniBar" title bar with the title, and two buttons side
// by side. "取消" (grey) closes the sheet; the confirm button, labelled confirmText or "确认" when
// none is given, runs handler(sheet) — the handler closes the sheet itself when it is done.
//
//   confirmComponent.createObject(page, {   // owned by the screen that opens it, so it goes with it
//       title: qsTr("确认删除"), confirmText: qsTr("删除"),
//       handler: function (sheet) { controller.deleteScene(id); sheet.close() } })
MyShowModalBottomSheet {
    id: confirmSheet

    property string confirmText: ""
    // The confirmed action destroys something (unbinding, deleting): the button is drawn in red.
    property bool destructive: false
    // function (sheet)
    property var handler: null

    signal confirmClicked()

    sheetHeight: 150
    titleBar: "miniBar"

    // Loaded by the sheet's Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
    // qmllint disable unqualified
    content: Component {
        Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                spacing: 16
                Button {
                    objectName: "confirmCancel"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    text: qsTr("取消")
                    palette.button: ThemeState.chipColor
                    palette.buttonText: ThemeState.subTextColor
                    onClicked: confirmSheet.close()
                }
                PrimaryButton {
                    objectName: "confirmOk"
                    destructive: confirmSheet.destructive
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    text: confirmSheet.confirmText !== "" ? confirmSheet.confirmText : qsTr("确认")
                    onClicked: {
                        confirmSheet.confirmClicked()
                        if (typeof confirmSheet.handler === "function")
                            confirmSheet.handler.call(confirmSheet, confirmSheet)
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
