import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// What a user meets first, offscreen: the loading indicator that follows navigation, toasts and
// the loading indicator above open sheets in the theme's colour, primary and destructive buttons,
// the keyboard (focus ring, back actions, the home card grid), the settings entry of the home,
// the broker-session notice and the built-in device icons.
Item {
    id: host
    width: 414
    height: 800

    ToastOverlay { id: toasts; anchors.fill: parent }
    FocusRing { id: focusRing }
    BackActions { id: backActions; anchors.fill: parent; ignored: [focusRing.ring] }

    Component { id: sheetComp; MyShowModalBottomSheet { title: "sheet"; destroyOnClose: false } }
    Component { id: primaryComp; PrimaryButton { text: "登录"; width: 200 } }
    Component { id: signComp; UserSignView { anchors.fill: parent } }
    Component { id: homeComp; HomeView { width: host.width; height: host.height } }
    Component { id: brokerComp; HomeBrokerBanner { width: 300; delay: 50 } }
    Component { id: iconComp; ImageUtilsIcon { size: 48; placeholder: false } }
    Component {
        id: fieldsComp
        Column {
            property alias field: field
            property alias first: first
            property alias second: second
            Button { id: first; objectName: "first"; text: "first" }
            Button { id: second; objectName: "second"; text: "second" }
            TextField { id: field; objectName: "field"; width: 200; text: "abc" }
        }
    }

    readonly property var listBody: ({
        deviceList: [
            { id: 11, productName: "pcSw3", deviceName: "书房电脑", type: "BOOT_SWITCH", roomName: "主卧", roomId: 2,
              chipId: "C001", token: "tokpcsw", share: 0, myIcon: "pcsw" },
            { id: 12, productName: "outlet1", deviceName: "客厅插座", type: "POWER_SWITCH", roomName: "客厅", roomId: 1,
              chipId: "C003", token: "tokoutlet", share: 0, myIcon: "outlet" }
        ],
        roomList: [ { id: 1, roomName: "客厅" }, { id: 2, roomName: "主卧" } ],
        noReadMsgCount: 0,
        sharMeDeviceCount: 0
    })

    TestCase {
        id: test
        name: "UserExperience"
        when: windowShown

        readonly property var home: Registry.find("HomeController")
        readonly property var user: Registry.find("UserController")

        function signIn() {
            verify(user.updateUserInfo({ uid: 7, token: "t", auth: { user: "u", pass: "p" } }))
        }

        function cleanup() {
            ToastLayer.closeAllLoading()
            ToastLayer.hideToast()
            user.removeSignInInfo()
            while (Navigator.depth > 1)
                Navigator.back()
            Registry.find("ThemeController").changeThemeMode("light")
            Registry.find("LocaleController").changeLocale("zh")
        }

        function layerOf() {
            var layer = null
            var kids = host.Overlay.overlay.children
            for (var i = 0; i < kids.length; ++i)
                if (kids[i].objectName === "toastLayer")
                    layer = kids[i]
            return layer
        }

        // Leaving a screen while its request is open closes the loading indicator it opened;
        // the start screen's indicator stays until its work closes it.
        function test_loading_follows_navigation() {
            var loading = findChild(layerOf(), "loading")
            verify(loading)
            Navigator.open("/common/settings")
            ToastLayer.showLoading()
            verify(loading.visible)
            Navigator.back()
            compare(ToastLayer.loadingCount, 0)
            verify(!loading.visible)

            // The start screen is never left: its indicator is closed by its own work.
            ToastLayer.showLoading()
            Navigator.open("/common/settings")
            Navigator.back()
            compare(ToastLayer.loadingCount, 1)
            ToastLayer.closeLoading()
            verify(!loading.visible)
        }

        // While a sheet is open, the toast and the loading indicator are drawn above it.
        function test_toast_above_an_open_sheet() {
            var sheet = createTemporaryObject(sheetComp, host, { sheetHeight: 500 })
            tryCompare(sheet, "opened", true)
            ToastLayer.showToast("无改变", 3000)
            var layer = layerOf()
            verify(layer)
            verify(layer.z > sheet.z)
            var toast = findChild(layer, "toast")
            verify(toast.visible)
            // What the overlay draws where the toast is, is the toast (in the primary colour), not
            // the sheet under it.
            var overlay = host.Overlay.overlay
            var edge = toast.mapToItem(overlay, 6, toast.height / 2)
            verify(edge.y > sheet.y) // the toast sits over the sheet's area
            verify(Qt.colorEqual(toast.color, ThemeState.primaryColor))
            var image = grabImage(overlay)
            verify(Qt.colorEqual(image.pixel(edge.x, edge.y), ThemeState.primaryColor),
                   "drawn: " + image.pixel(edge.x, edge.y))

            ToastLayer.hideToast()
            ToastLayer.showLoading()
            var loading = findChild(layer, "loading")
            verify(loading.visible)
            var box = loading.children[0]
            var inBox = box.mapToItem(overlay, 4, box.height / 2)
            verify(inBox.y > sheet.y)
            var drawn = grabImage(overlay).pixel(inBox.x, inBox.y)
            verify(drawn.r < 0.4 && drawn.g < 0.4 && drawn.b < 0.4, "drawn: " + drawn) // the dark box
            ToastLayer.closeAllLoading()
            sheet.close()
        }

        function test_toast_follows_the_theme_colour_data() {
            return [ { tag: "light", mode: "light" }, { tag: "dark", mode: "dark" } ]
        }
        function test_toast_follows_the_theme_colour(data) {
            Registry.find("ThemeController").changeThemeMode(data.mode)
            ToastLayer.showToast("x", 3000)
            var toast = findChild(layerOf(), "toast")
            verify(Qt.colorEqual(toast.color, ThemeState.primaryColor))
        }

        // Primary buttons take the primary colour in both themes; a disabled one looks different.
        function test_primary_button_data() {
            return [ { tag: "light", mode: "light" }, { tag: "dark", mode: "dark" } ]
        }
        function test_primary_button(data) {
            Registry.find("ThemeController").changeThemeMode(data.mode)
            var b = createTemporaryObject(primaryComp, host)
            var fill = findChild(b, "primaryButtonFill")
            var label = findChild(b, "primaryButtonText")
            verify(Qt.colorEqual(fill.color, ThemeState.primaryColor))
            var enabledText = "" + label.color
            b.enabled = false
            verify(!Qt.colorEqual(fill.color, ThemeState.primaryColor))
            verify("" + label.color !== enabledText)
            b.enabled = true
            b.destructive = true
            verify(!Qt.colorEqual(fill.color, ThemeState.primaryColor))
        }

        function test_sign_in_button_is_primary() {
            Navigator.open("/user/signin")
            var view = createTemporaryObject(signComp, host, { controller: Registry.find("UserSignController"), mode: "signin" })
            waitForRendering(view)
            var fill = findChild(findChild(view, "signInButton"), "primaryButtonFill")
            verify(fill)
            verify(Qt.colorEqual(fill.color, ThemeState.primaryColor))
        }

        // Tab moves a visible ring over the controls; the mouse does not draw it.
        function test_focus_ring_follows_the_keyboard() {
            var f = createTemporaryObject(fieldsComp, host)
            f.first.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(function () { return focusRing.ring.visible })
            var p = f.first.mapToItem(focusRing.ring.parent, 0, 0)
            fuzzyCompare(focusRing.ring.x, p.x - 3, 1)
            fuzzyCompare(focusRing.ring.width, f.first.width + 6, 1)
            keyClick(Qt.Key_Tab)
            tryVerify(function () { return f.second.activeFocus })
            p = f.second.mapToItem(focusRing.ring.parent, 0, 0)
            tryVerify(function () { return Math.abs(focusRing.ring.y - (p.y - 3)) < 1 })
            verify(focusRing.ring.visible)
            mouseClick(f.first)
            verify(!focusRing.ring.visible || !f.first.activeFocus)
        }

        // Alt+Left, Backspace outside text fields and the mouse's back button go back; Backspace
        // in a text field edits; nothing goes back from under an open sheet.
        function test_back_actions() {
            var f = createTemporaryObject(fieldsComp, host)
            Navigator.open("/common/settings")
            Navigator.open("/common/settings")
            compare(Navigator.depth, 3)
            f.first.forceActiveFocus()
            keyClick(Qt.Key_Left, Qt.AltModifier)
            compare(Navigator.depth, 2)
            keyClick(Qt.Key_Backspace)
            compare(Navigator.depth, 1)

            Navigator.open("/common/settings")
            f.field.forceActiveFocus()
            f.field.cursorPosition = 3
            keyClick(Qt.Key_Backspace)
            compare(f.field.text, "ab")
            compare(Navigator.depth, 2)

            mouseClick(backActions, 10, 10, Qt.BackButton)
            compare(Navigator.depth, 1)

            Navigator.open("/common/settings")
            var sheet = createTemporaryObject(sheetComp, host)
            tryCompare(sheet, "opened", true)
            verify(!backActions.goBack())
            compare(Navigator.depth, 2)
            sheet.close()
            tryCompare(sheet, "visible", false)
            verify(backActions.goBack())
            compare(Navigator.depth, 1)
        }

        // The home's cards are reached with Tab; Enter opens the device, Space never opens a page.
        function test_card_grid_keyboard() {
            signIn()
            verify(home.formatHomeListData(JSON.parse(JSON.stringify(host.listBody))))
            var view = createTemporaryObject(homeComp, host)
            var cards = []
            tryVerify(function () {
                cards = []
                var pages = findChild(view, "roomPages")
                var stack = [pages.itemAt(0)]
                while (stack.length) {
                    var it = stack.pop()
                    if (it.objectName === "deviceCard" && it.visible && it.device)
                        cards.push(it)
                    for (var i = 0; i < it.children.length; ++i)
                        stack.push(it.children[i])
                }
                return cards.length === 2
            })
            cards.sort(function (a, b) { return a.mapToItem(view, 0, 0).x - b.mapToItem(view, 0, 0).x })
            verify(cards[0].activeFocusOnTab)
            cards[0].forceActiveFocus(Qt.TabFocusReason)
            tryVerify(function () { return focusRing.ring.visible })
            keyClick(Qt.Key_Tab)
            verify(cards[1].activeFocus)
            keyClick(Qt.Key_Space)
            compare(Navigator.depth, 1)
            keyClick(Qt.Key_Return)
            compare(Navigator.depth, 2)
            verify(Navigator.currentRoute !== "/common/404")
            Navigator.back()
        }

        // A clicked tool button does not keep the focus, so Space does not click it again.
        function test_space_does_not_repeat_a_click() {
            signIn()
            var view = createTemporaryObject(homeComp, host)
            var button = findChild(view, "settingsButton")
            tryVerify(function () { return button.visible })
            mouseClick(button)
            compare(Navigator.depth, 2)
            Navigator.back()
            verify(!button.activeFocus)
            keyClick(Qt.Key_Space)
            compare(Navigator.depth, 1)
            // From the keyboard it is reached with Tab and Space clicks it, with a visible ring.
            button.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(function () { return focusRing.ring.visible })
            keyClick(Qt.Key_Space)
            compare(Navigator.currentRoute, "/common/settings")
        }

        // The settings screen is one click away on the home's app bar.
        function test_home_settings_action() {
            signIn()
            var view = createTemporaryObject(homeComp, host)
            var button = findChild(view, "settingsButton")
            tryVerify(function () { return button.visible })
            mouseClick(button)
            compare(Navigator.currentRoute, "/common/settings")
        }

        // The notice shows while the broker session is down (after a moment) and goes when it is
        // back; the network banner has the no-network state.
        function test_broker_notice_data() {
            return [
                { tag: "reconnecting", state: 0, signedIn: true, shown: true },
                { tag: "ended", state: -1, signedIn: true, shown: true },
                { tag: "connected", state: 1, signedIn: true, shown: false },
                { tag: "no network", state: -2, signedIn: true, shown: false },
                { tag: "provisioning", state: -3, signedIn: true, shown: false },
                { tag: "signed out", state: 0, signedIn: false, shown: false }
            ]
        }
        function test_broker_notice(data) {
            home.mqtt.mqttConnectState = 1
            var banner = createTemporaryObject(brokerComp, host, { controller: home, signedIn: data.signedIn })
            home.mqtt.mqttConnectState = data.state
            if (data.shown) {
                verify(!banner.visible) // not at once: an ordinary connect does not flash it
                tryCompare(banner, "visible", true, 2000)
                compare(banner.text, qsTr("正在连接服务器"))
                home.mqtt.mqttConnectState = 1
                verify(!banner.visible)
            } else {
                wait(200)
                verify(!banner.visible)
            }
            home.mqtt.mqttConnectState = -1
        }

        // The icons the products name are drawn, in a variant for each theme.
        function test_built_in_device_icons_data() {
            return [
                { tag: "pcsw", name: "pcsw" }, { tag: "outlet", name: "outlet" }, { tag: "switch", name: "switch" },
                { tag: "plant", name: "plant" }, { tag: "pcmonitor", name: "pcmonitor" }
            ]
        }
        function test_built_in_device_icons(data) {
            var light = ImageUtils.builtInIcon(data.name, false)
            var dark = ImageUtils.builtInIcon(data.name, true)
            verify(light !== "")
            verify(dark !== "" && dark !== light)
            Registry.find("ThemeController").changeThemeMode("light")
            var icon = createTemporaryObject(iconComp, host, { name: data.name })
            var picture = findChild(icon, "picture")
            tryCompare(icon, "status", Image.Ready)
            compare("" + picture.source, light)
            verify(!findChild(icon, "errorIcon").visible)
            Registry.find("ThemeController").changeThemeMode("dark")
            tryVerify(function () { return "" + picture.source === dark })
            tryCompare(icon, "status", Image.Ready)
        }

        function test_no_built_in_icon_for_other_names_data() {
            return [ { tag: "logo", name: "logo" }, { tag: "path", name: "../pcsw" }, { tag: "empty", name: "" },
                     { tag: "net", name: "net.outlet" } ]
        }
        function test_no_built_in_icon_for_other_names(data) {
            compare(ImageUtils.builtInIcon(data.name, false), "")
        }
    }
}
