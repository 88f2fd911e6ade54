pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The bottom sheet. It opens as soon as it is created and destroys itself once closed
// (set destroyOnClose: false to keep it).
//
//   sheetComponent.createObject(page, {   // owned by the screen that opens it, so it goes with it
//       title: qsTr("语言标题"), titleBar: "miniBar", content: listComponent })
//
// titleBar:
// - "closeButton" (default): the title (bold, 18 pt) and a close icon that closes the sheet;
// - "miniBar": a 48 x 4 grab handle, the title under it when not empty; a tap on it closes;
// - "submitButton": the title and a "确定" action that runs buttonHandler(sheet) — the handler
//   decides whether to close.
// Content whose root declares `property var sheet` is handed this sheet. The sheet rises with
// the on-screen keyboard (bottom inset animated over 100 ms).
Popup {
    id: sheet

    property Component content: null
    property real sheetHeight: 300
    property string title: ""
    property string titleBar: "closeButton"
    // function (sheet)
    property var buttonHandler: null
    property bool destroyOnClose: true
    property color barrierColor: ThemeState.barrierColor
    readonly property alias contentItemLoaded: contentLoader.item

    // The on-screen keyboard's height, followed over 100 ms. (Qt 6.4 describes Qt.inputMethod to the
    // QML tools only as a QObject.)
    property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type
    Behavior on keyboardInset { NumberAnimation { duration: 100 } }

    signal submitted()

    function submit() {
        submitted()
        if (typeof buttonHandler === "function")
            sheet.buttonHandler.call(sheet, sheet)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(sheetHeight, parent ? parent.height - keyboardInset : sheetHeight)
    y: (parent ? parent.height : 0) - height - keyboardInset
    padding: 0

    Overlay.modal: Rectangle { color: sheet.barrierColor }

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    background: Rectangle {
        color: ThemeState.bottomSheetColor
        radius: 14
        // square lower corners
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }

    // Its parts are reached by id, so the content is made with the sheet rather than deferred.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        // "closeButton"
        RowLayout {
            objectName: "sheetCloseBar"
            visible: sheet.titleBar !== "miniBar" && sheet.titleBar !== "submitButton"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 4
            Layout.preferredHeight: 52
            Label {
                Layout.fillWidth: true
                text: sheet.title
                font.bold: true
                font.pointSize: 18
                color: ThemeState.textColor
                elide: Text.ElideRight
            }
            FlatToolButton {
                objectName: "sheetClose"
                text: "✕"
                font.pixelSize: 18
                palette.buttonText: ThemeState.iconColor
                onClicked: sheet.close()
            }
        }

        // "miniBar"
        Item {
            objectName: "sheetMiniBar"
            visible: sheet.titleBar === "miniBar"
            Layout.fillWidth: true
            Layout.preferredHeight: miniColumn.implicitHeight + 16
            Column {
                id: miniColumn
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 10
                spacing: 8
                Rectangle {
                    objectName: "sheetGrabHandle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 4
                    radius: 2
                    color: ThemeState.dividerColor
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: sheet.title !== ""
                    text: sheet.title
                    font.bold: true
                    font.pixelSize: 16
                    color: ThemeState.textColor
                }
            }
            TapHandler { onTapped: sheet.close() }
        }

        // "submitButton"
        RowLayout {
            objectName: "sheetSubmitBar"
            visible: sheet.titleBar === "submitButton"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.preferredHeight: 52
            Label {
                Layout.fillWidth: true
                text: sheet.title
                font.bold: true
                font.pointSize: 18
                color: ThemeState.textColor
                elide: Text.ElideRight
            }
            Button {
                objectName: "sheetSubmit"
                text: qsTr("确定")
                flat: true
                palette.buttonText: ThemeState.primaryColor
                onClicked: sheet.submit()
            }
        }

        Loader {
            id: contentLoader
            objectName: "sheetContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: sheet.content
            // Content that declares a `sheet` property is handed this sheet (to close it).
            onLoaded: if (item && item.hasOwnProperty("sheet")) item.sheet = sheet
        }
    }

    Component.onCompleted: open()
    onClosed: if (destroyOnClose) sheet.destroy()
}
