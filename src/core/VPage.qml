import QtQuick
import QtQuick.Controls

// The base of every screen: the route it was opened by, its argument and its controller.
Page {
    property string routeName: ""
    property int routeId: 0
    property var argument
    property QtObject controller: null

    // The system back key on this screen; screens that guard leaving override it.
    signal backPressed()
}
