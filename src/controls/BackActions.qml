import QtQuick
import QtQuick.Controls
import Vandu

// Going back from the keyboard and the mouse, as in a browser: Alt+Left, Backspace outside text
// fields (a text field takes Backspace itself, before any shortcut) and the mouse's back button.
// While a sheet or dialog is open, back does not reach the screen under it (Escape closes the
// popup). Fill the window with it.
Item {
    id: root

    // Items in the window's overlay that are no popups (the focus ring, the toast layer).
    property var ignored: []

    function popupOpen() {
        var overlay = root.Overlay.overlay
        var kids = overlay ? overlay.children : []
        for (var i = 0; i < kids.length; ++i) {
            var kid = kids[i]
            if (kid.visible && kid.objectName !== "toastLayer" && root.ignored.indexOf(kid) < 0)
                return true
        }
        return false
    }

    function goBack() {
        if (popupOpen())
            return false
        if (Navigator.depth <= 1)
            return false
        Navigator.back()
        return true
    }

    Shortcut {
        sequences: ["Alt+Left", "Backspace"]
        onActivated: root.goBack()
    }

    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: root.goBack()
    }
}
