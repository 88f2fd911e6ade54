import QtQuick
import QtQuick.Controls
import Vandu

// A tool button without the style's standing grey box: a round tint only while hovered or pressed,
// so that icons in bars sit on the bar's own colour in both themes.
ToolButton {
    id: control

    palette.buttonText: ThemeState.textColor

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: 20
        color: ThemeState.textColor
        opacity: control.down ? 0.16 : (control.hovered ? 0.08 : 0)
    }
}
