pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The centred dialog. It opens as soon as it is created and destroys itself once closed
// (set destroyOnClose: false to keep it).
//
//   var d = dialogComponent.createObject(page, {   // owned by the screen that opens it, so it goes with it
//       title: qsTr("提示"), confirmText: qsTr("确认"),
//       confirmHandler: function (redraw, dialog) { ...; return true }   // true closes
//   })
//
// - The cancel button is shown only for a non-empty cancelText; it closes the dialog.
// - The confirm button is shown only for a non-empty confirmText. Without a confirmHandler it
//   closes the dialog; with one, the handler gets (redraw, dialog) and the dialog closes only
//   when it answers true. redraw() bumps `revision`, which body and trailing content may bind to.
// - The back key and a tap outside close the dialog only when `dismissible` is true.
// - body and trailing are Components; either may be replaced while the dialog is open.
Popup {
    id: dialog

    property string title: ""
    property string subtitle: ""
    property bool centerTitle: false
    property Component trailing: null
    property Component body: null
    property string cancelText: qsTr("取消")
    property string confirmText: qsTr("确定")
    // function (redraw, dialog) → bool
    property var confirmHandler: null
    property bool dismissible: true
    property real dialogWidth: 500
    property real dialogHeight: -1          // -1: as high as the content needs
    property color barrierColor: ThemeState.barrierColor
    property bool destroyOnClose: true
    property int revision: 0

    signal confirmed()
    signal cancelled()

    function redraw() { revision++ }

    function confirm() {
        confirmed()
        if (typeof confirmHandler === "function") {
            if (dialog.confirmHandler.call(dialog, dialog.redraw, dialog) === true)
                dialog.close()
        } else {
            dialog.close()
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose
    width: Math.min(dialogWidth, (parent ? parent.width : dialogWidth) - 32)
    height: dialogHeight > 0 ? Math.min(dialogHeight, (parent ? parent.height : dialogHeight) - 32) : implicitHeight
    padding: 20

    Overlay.modal: Rectangle { color: dialog.barrierColor }

    background: Rectangle {
        radius: 12
        color: ThemeState.cardColor
    }

    // The buttons and the body are reached by id, so the content is made with the dialog rather than
    // deferred.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            visible: dialog.title !== "" || dialog.trailing !== null
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "dialogTitle"
                    Layout.fillWidth: true
                    visible: dialog.title !== ""
                    text: dialog.title
                    font.bold: true
                    font.pointSize: 18
                    color: ThemeState.textColor
                    wrapMode: Text.Wrap
                    horizontalAlignment: dialog.centerTitle ? Text.AlignHCenter : Text.AlignLeft
                }
                Label {
                    objectName: "dialogSubtitle"
                    Layout.fillWidth: true
                    visible: dialog.subtitle !== ""
                    text: dialog.subtitle
                    font.pixelSize: 12
                    color: ThemeState.subTextColor
                    wrapMode: Text.Wrap
                    horizontalAlignment: dialog.centerTitle ? Text.AlignHCenter : Text.AlignLeft
                }
            }
            Loader {
                objectName: "dialogTrailing"
                sourceComponent: dialog.trailing
                visible: dialog.trailing !== null
            }
        }

        Flickable {
            id: bodyScroll
            objectName: "dialogBody"
            Layout.fillWidth: true
            Layout.fillHeight: dialog.dialogHeight > 0
            Layout.preferredHeight: Math.min(bodyLoader.implicitHeight,
                                             dialog.parent ? dialog.parent.height * 0.6 : bodyLoader.implicitHeight)
            visible: dialog.body !== null
            clip: true
            contentWidth: width
            contentHeight: bodyLoader.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Loader {
                id: bodyLoader
                width: bodyScroll.width
                sourceComponent: dialog.body
            }
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 12
            // From the texts, not the buttons: a child is never visible in a hidden row.
            visible: dialog.cancelText !== "" || dialog.confirmText !== ""
            Item { Layout.fillWidth: true }
            Button {
                id: cancelButton
                objectName: "dialogCancel"
                visible: dialog.cancelText !== ""
                text: dialog.cancelText
                flat: true
                onClicked: {
                    dialog.cancelled()
                    dialog.close()
                }
            }
            PrimaryButton {
                id: confirmButton
                objectName: "dialogConfirm"
                implicitHeight: 36
                font.pixelSize: 14
                visible: dialog.confirmText !== ""
                text: dialog.confirmText
                onClicked: dialog.confirm()
            }
        }
    }

    Component.onCompleted: open()
    onClosed: if (destroyOnClose) dialog.destroy()
}
