import QtQuick
import QtQuick.Controls
import Vandu

// The keyboard focus made visible: a ring in the primary colour around the item that holds the
// focus, drawn in the window's overlay (above every screen and popup) and following the item as
// it moves or scrolls. It is shown when the focus arrived by keyboard: controls say so through
// visualFocus; plain items that the Tab key reaches (activeFocusOnTab, the home cards) take the
// focus only from the keyboard.
Item {
    id: root

    // The item with the focus; by default the window's. Any item may hold it: its members are
    // asked for by name (visualFocus exists on controls only, radius on rectangles only).
    property var target: Window.activeFocusItem
    readonly property bool wanted: !!target && target.visible && target.width > 0
                                   && (target.visualFocus === true
                                       || (target.visualFocus === undefined && target.activeFocusOnTab === true))
    readonly property alias ring: ring

    function place() {
        if (!wanted || !ring.parent)
            return
        var p = target.mapToItem(ring.parent, 0, 0)
        ring.x = p.x - 3
        ring.y = p.y - 3
        ring.width = target.width + 6
        ring.height = target.height + 6
        // Rounded items keep their shape.
        ring.radius = target.radius !== undefined ? target.radius + 3 : 6
    }

    onTargetChanged: place()
    onWantedChanged: place()

    Rectangle {
        id: ring
        objectName: "focusRing"
        parent: root.Overlay.overlay
        z: 999999
        visible: root.wanted
        color: "transparent"
        border.width: 2
        border.color: ThemeState.primaryColor
        radius: 6
    }

    // Scrolling, layout changes and animations move the item without telling: follow it on
    // every frame while shown.
    Connections {
        target: root.Window.window
        enabled: root.wanted
        function onAfterAnimating() { root.place() }
    }
}
