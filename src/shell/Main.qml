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

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        initialItem: StartView {
            controller: Registry.find("StartController")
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
        anchors.fill: parent
        z: 1000
    }
}
