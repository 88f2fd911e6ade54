import QtQuick
import QtTest
import Vandu

// The test case itself is not visible: screens are created under this visible host.
Item {
    id: host
    width: 414
    height: 700

    Component { id: startComp; StartView { anchors.fill: parent } }

    TestCase {
        name: "StartView"
        when: windowShown

        function test_tabs_follow_controller() {
            var ctl = StartController
            verify(ctl !== null)
            var view = createTemporaryObject(startComp, host, { controller: ctl })
            var bar = findChild(view, "startTabs")
            verify(bar)
            compare(bar.count, 2)
            ctl.onTabChanged(1)
            compare(bar.currentIndex, 1)
            waitForRendering(view)
            mouseClick(bar.itemAt(0))
            compare(ctl.tabIndex, 0)
            mouseClick(bar.itemAt(1))
            compare(ctl.tabIndex, 1)
            ctl.onTabChanged(0)
        }

        // The user's page is made when its tab is first chosen, and kept from then on.
        function test_user_page_made_when_first_shown() {
            var ctl = StartController
            ctl.onTabChanged(0)
            var view = createTemporaryObject(startComp, host)
            var userTab = findChild(view, "userTab")
            verify(userTab)
            compare(userTab.item, null)
            ctl.onTabChanged(1)
            verify(userTab.item !== null)
            var page = userTab.item
            ctl.onTabChanged(0)
            verify(userTab.item === page)
        }

        function test_not_found_route_opens_not_found_page() {
            compare(Navigator.depth, 1)
            Navigator.open("/no/such/route")
            compare(Navigator.currentRoute, "/common/404")
            Navigator.back()
            compare(Navigator.depth, 1)
        }
    }
}
