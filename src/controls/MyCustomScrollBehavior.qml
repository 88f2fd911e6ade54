import QtQuick

// The scrolling behaviour of every list: dragging with the mouse scrolls exactly like touch, and a
// drag may pull the content past its ends (that is how lists are pulled to refresh or to load
// more on a desktop system). Declare it inside any Flickable/ListView/GridView:
//
//   ListView { id: list; MyCustomScrollBehavior { target: list } }
//
// Qt Quick's Flickable already takes mouse presses as drags; this makes sure no screen turns that
// off and that the ends can be overshot by a drag with either device.
QtObject {
    id: behavior

    property Flickable target: null
    property bool overshoot: true

    function apply() {
        if (!target)
            return
        target.interactive = true
        target.pressDelay = 0
        target.boundsBehavior = overshoot ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        target.boundsMovement = Flickable.FollowBoundsBehavior
    }

    onTargetChanged: apply()
    onOvershootChanged: apply()
    Component.onCompleted: apply()
}
