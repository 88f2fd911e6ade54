import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The start screen: the page of the selected tab above a bottom bar with two tabs.
VPage {
    id: root

    readonly property StartController start: StartController

    onBackPressed: if (start) start.onWillPop()

    StackLayout {
        anchors.fill: parent
        currentIndex: root.start ? root.start.tabIndex : 0
        HomeView { objectName: "homeTab" }
        // The user's page is built when its tab is first chosen, not before the home's first
        // frame, and then kept.
        Loader {
            id: userTab
            objectName: "userTab"
            readonly property bool shown: root.start !== null && root.start.tabIndex === 1
            property bool _built: false
            onShownChanged: if (shown) _built = true
            active: shown || _built
            sourceComponent: UserView {}
        }
    }

    footer: TabBar {
        id: bar
        objectName: "startTabs"
        currentIndex: root.start ? root.start.tabIndex : 0
        background: Rectangle { color: ThemeState.cardColor }
        // The style draws the selected tab in windowText and the others in brightText on a dark
        // button; both tabs lie on the bar's colour instead, the selected one in the accent colour.
        palette.windowText: ThemeState.primaryColor
        palette.brightText: ThemeState.isDark ? Qt.rgba(1, 1, 1, 0.54) : Qt.rgba(0, 0, 0, 0.54)
        TabButton {
            text: qsTr("我家")
            icon.source: "qrc:/Vandu/assets/images/tab_home.svg"
            display: AbstractButton.TextUnderIcon
            background: Item {}
            onClicked: root.start.onTabChanged(0)
        }
        TabButton {
            text: qsTr("我的")
            icon.source: "qrc:/Vandu/assets/images/tab_user.svg"
            display: AbstractButton.TextUnderIcon
            background: Item {}
            onClicked: root.start.onTabChanged(1)
        }
    }
}
