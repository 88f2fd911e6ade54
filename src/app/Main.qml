import QtQuick
import QtQuick.Controls
import Vandu

// The application frame: one StackView mirroring the navigator, the toast and loading layer.
ApplicationWindow {
    id: window
    title: "Vandu"
    width: 480
    height: 800
    minimumWidth: 414
    minimumHeight: 700
    color: "transparent"
    visible: false

    // The theme the mode shows: every control takes its colours from this palette.
    palette.window: ThemeState.backgroundColor
    palette.windowText: ThemeState.textColor
    palette.base: ThemeState.inputFillColor
    palette.alternateBase: ThemeState.cardColor
    palette.text: ThemeState.textColor
    palette.button: ThemeState.chipColor
    palette.buttonText: ThemeState.textColor
    palette.brightText: ThemeState.onPrimaryColor
    palette.highlight: ThemeState.primaryColor
    palette.highlightedText: ThemeState.onPrimaryColor
    palette.placeholderText: ThemeState.subTextColor
    palette.toolTipBase: ThemeState.cardColor
    palette.toolTipText: ThemeState.textColor
    palette.light: ThemeState.cardColor
    palette.midlight: ThemeState.chipColor
    palette.mid: ThemeState.dividerColor
    palette.dark: ThemeState.shadeColor
    palette.shadow: ThemeState.barrierColor
    palette.link: ThemeState.primaryColor
    font.pixelSize: 14

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        initialItem: StartView {
            controller: StartController
        }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape) {
                if (Navigator.depth > 1) {
                    Navigator.back()
                    event.accepted = true
                } else if (event.key === Qt.Key_Back) {
                    event.accepted = true
                    stack.currentItem.backPressed()
                }
            }
        }
    }

    // A tap anywhere takes the focus away from a text field (hides the on-screen keyboard).
    TapHandler {
        onTapped: {
            if (window.activeFocusItem && window.activeFocusItem !== stack
                    && window.activeFocusItem.hasOwnProperty("cursorPosition"))
                stack.forceActiveFocus()
        }
    }

    Connections {
        target: Navigator
        function onPushRequested(page, properties) { stack.push(page, properties) }
        function onReplaceRequested(page, properties) { stack.replace(page, properties) }
        function onPopRequested() { if (stack.depth > 1) stack.pop() }
        function onPopToStartRequested() { stack.pop(null, StackView.Immediate) }
    }

    ToastOverlay {
        id: toasts
        anchors.fill: parent
        z: 1000
    }

    FocusRing {
        id: focusRing
    }

    BackActions {
        anchors.fill: parent
        ignored: [focusRing.ring]
    }
}
