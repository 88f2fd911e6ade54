import QtQuick
import Vandu

// The room tab indicator: instead of a full-width underline, a short bar in the theme's primary
// colour, 5 pixels long and 2 thick, centred under the selected tab's label and standing 3 pixels
// above the bottom of the tab. Place it in the tab strip with `tab` set to the selected button.
Rectangle {
    id: bar

    property Item tab: null
    property HomeTabController tabController: null
    readonly property int borderWidth: 2
    readonly property int lift: 3
    readonly property int length: 5

    width: length
    height: borderWidth
    color: ThemeState.primaryColor
    visible: tab !== null
    x: tab ? tab.x + (tab.width - width) / 2 : 0
    y: tab ? tab.y + tab.height - height - lift : 0
    Behavior on x { NumberAnimation { duration: 150 } }
}
