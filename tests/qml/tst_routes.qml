import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// Every registered route builds its screen offscreen, with a device record as argument, without a
// QML warning or error; going back removes it again.
Item {
    id: host
    width: 414
    height: 700

    property deviceModel sample

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item {}
    }

    Connections {
        target: Navigator
        function onPushRequested(page, properties) { stack.push(page, properties, StackView.Immediate) }
        function onReplaceRequested(page, properties) { stack.replace(page, properties, StackView.Immediate) }
        function onPopRequested() { if (stack.depth > 1) stack.pop(StackView.Immediate) }
        function onPopToStartRequested() { stack.pop(null, StackView.Immediate) }
    }

    TestCase {
        name: "Routes"
        when: windowShown

        function initTestCase() {
            sample.id = 12
            sample.productName = "outlet1"
            sample.token = "tokoutlet"
            sample.deviceName = "客厅插座"
            sample.type = "POWER_SWITCH"
            sample.roomName = "客厅"
            sample.roomId = 1
            sample.chipId = "A4CF12B0C003"
            sample.clientTopic = "su/outlet1/tokoutlet/client"
            sample.serverTopic = "su/outlet1/tokoutlet/server"
            sample.uuid = "outlet1_tokoutlet"
            sample.clientId = "outlet1_A4CF12B0C003"
        }

        function test_every_route_builds_its_screen_data() {
            var rows = []
            var names = Navigator.routeNames()
            for (var i = 0; i < names.length; ++i) {
                // "/" is the start screen at the bottom of the stack, never built by a route.
                if (names[i] !== "/")
                    rows.push({ tag: names[i], name: names[i] })
            }
            verify(rows.length > 0)
            return rows
        }

        function test_every_route_builds_its_screen(data) {
            failOnWarning(/.*/)
            compare(Navigator.depth, 1)
            Navigator.open(data.name, sample)
            compare(Navigator.depth, 2)
            // The route's own screen, never the not-found page in its place.
            compare(Navigator.currentRoute, data.name)
            verify(stack.currentItem !== null)
            compare(stack.currentItem.routeName, data.name)
            wait(50)
            Navigator.back()
            compare(Navigator.depth, 1)
            compare(stack.depth, 1)
        }

        function test_routes_of_the_home_and_settings_screens() {
            var names = Navigator.routeNames()
            var expected = ["/", "/sensor/setting", "/sensor/setting/developer", "/home", "/home/add",
                            "/common", "/common/404", "/user", "/user/signin", "/user/signup", "/user/recover"]
            for (var i = 0; i < expected.length; ++i)
                verify(names.indexOf(expected[i]) >= 0, expected[i])
        }
    }
}
