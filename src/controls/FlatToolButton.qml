import QtQuick
import QtQuick.Controls
import Vandu

// A tool button without the style's standing grey box: a round chip only while pressed, so that
// icons in bars sit on the bar's own colour in both themes.
//
// It takes the keyboard focus from Tab only: a button that kept the focus after a click was
// clicked again by the next Space (meant for scrolling), opening its screen a second time.
ToolButton {
    id: control

    focusPolicy: Qt.TabFocus
    palette.buttonText: ThemeState.textColor

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: 20
        color: control.down ? ThemeState.chipColor : "transparent"
    }
}
