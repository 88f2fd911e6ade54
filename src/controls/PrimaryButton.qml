import QtQuick
import QtQuick.Controls
import Vandu

// The main action of a screen or sheet (登录, 注册, 提交, a confirmation): filled with the theme's
// primary colour, or with the warning red when the action destroys something (unbinding,
// deleting). The style's own highlighted button takes the palette's dark role, which the dark
// theme paints grey, so that the action looked disabled. A disabled button is drawn in the chip
// colour with grey text, so it never looks like an enabled one.
Button {
    id: control

    property bool destructive: false
    readonly property color fillColor: destructive ? "#E53935" : ThemeState.primaryColor

    implicitHeight: 44
    font.pixelSize: 16
    font.bold: true

    contentItem: Label {
        objectName: "primaryButtonText"
        text: control.text
        font: control.font
        color: control.enabled ? ThemeState.onPrimaryColor : ThemeState.subTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        objectName: "primaryButtonFill"
        implicitWidth: 100
        implicitHeight: 44
        radius: 8
        color: !control.enabled ? ThemeState.chipColor
               : control.down ? Qt.darker(control.fillColor, 1.2) : control.fillColor
        // The keyboard focus: a ring in the text colour around the fill.
        border.width: control.visualFocus ? 2 : 0
        border.color: ThemeState.textColor
    }
}
