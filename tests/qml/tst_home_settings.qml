import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// The device settings screens offscreen: the settings block's sections by route parameter, the
// developer row, the rename, light and unbind sheets, the developer screen's rows, and the offline
// notice's variants.
Item {
    id: host
    width: 414
    height: 800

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

    Component { id: blockComp; SettingBlockView { width: 380 } }
    Component { id: offlineComp; DeviceOfflineView { width: 380 } }

    TestCase {
        name: "HomeSettings"
        when: windowShown

        readonly property UserController user: UserController

        function initTestCase() {
            sample.id = 12
            sample.productName = "outlet1"
            sample.token = "tokoutlet"
            sample.deviceName = "客厅插座"
            sample.myIcon = "logo"
            sample.type = "POWER_SWITCH"
            sample.roomName = "客厅"
            sample.roomId = 1
            sample.chipId = "A4CF12B0C003"
            sample.clientTopic = "su/outlet1/tokoutlet/client"
            sample.serverTopic = "su/outlet1/tokoutlet/server"
            sample.uuid = "outlet1_tokoutlet"
            sample.clientId = "outlet1_A4CF12B0C003"
        }

        function cleanup() {
            user.removeSignInInfo()
            while (Navigator.depth > 1)
                Navigator.back()
            ToastLayer.hideToast()
        }

        function signIn(uid) {
            verify(user.updateUserInfo({ uid: uid, token: "t", auth: { user: "u", pass: "p" } }))
        }

        // The settings screen of the sample device, as the route builds it.
        function openSettings() {
            Navigator.open("/sensor/setting", sample)
            compare(Navigator.currentRoute, "/sensor/setting")
            var block = findChild(stack.currentItem, "settingBlock")
            verify(block)
            compare(block.controller.device.id, 12)
            // Laid out before anything is clicked.
            waitForRendering(stack.currentItem)
            return block
        }

        function test_sections_by_route_parameters_data() {
            return [
                { tag: "no parameters", custom: undefined, hardware: undefined, customShown: true, hardwareShown: true },
                { tag: "PC monitor", custom: "true", hardware: "false", customShown: true, hardwareShown: false },
                { tag: "custom false", custom: "false", hardware: undefined, customShown: false, hardwareShown: true },
                { tag: "custom other", custom: "yes", hardware: "true", customShown: false, hardwareShown: true }
            ]
        }

        function test_sections_by_route_parameters(data) {
            var settings = openSettings()
            var block = createTemporaryObject(blockComp, host, {
                controller: settings.controller, custom: data.custom, hardware: data.hardware })
            compare(findChild(block, "customSection").visible, data.customShown)
            compare(findChild(block, "hardwareSection").visible, data.hardwareShown)
            verify(findChild(block, "unbindButton").visible)
        }

        function test_rows_show_the_device() {
            var block = openSettings()
            compare(findChild(block, "rowName").trailingText, "客厅插座")
            compare(findChild(block, "rowRoom").trailingText, "客厅")
        }

        function test_developer_row_data() {
            return [
                { tag: "developer account", uid: 4242, shown: true },
                { tag: "other account", uid: 7, shown: false }
            ]
        }

        function test_developer_row(data) {
            signIn(data.uid)
            var block = openSettings()
            compare(findChild(block, "developerSection").visible, data.shown)
            if (data.shown) {
                mouseClick(findChild(block, "rowDeveloper"))
                compare(Navigator.currentRoute, "/sensor/setting/developer")
            }
        }

        function test_developer_row_absent_when_signed_out() {
            var block = openSettings()
            verify(!findChild(block, "developerSection").visible)
        }

        function test_rename_without_typing_changes_nothing() {
            var block = openSettings()
            var sheet = block.openRename()
            verify(sheet)
            compare(sheet.sheetHeight, 200)
            tryCompare(sheet, "opened", true)
            var field = findChild(sheet.contentItem, "nameField")
            compare(field.text, "客厅插座")
            mouseClick(findChild(sheet.contentItem, "submitButton"))
            compare(ToastLayer.toastText, qsTr("无改变"))
            verify(sheet.opened)
            compare(block.controller.device.deviceName, "客厅插座")
            sheet.close()
        }

        function test_light_sheet() {
            var block = openSettings()
            var sheet = block.openLed()
            compare(sheet.sheetHeight, 150)
            tryCompare(sheet, "opened", true)
            var on = findChild(sheet.contentItem, "ledOn")
            verify(findChild(sheet.contentItem, "ledOff"))
            verify(findChild(sheet.contentItem, "ledBlink"))
            // No broker session here: the command cannot go out, the user is told so above the
            // sheet, and the sheet stays open to try again (the sent case is tested against a
            // broker with the controller).
            ToastLayer.hideToast()
            mouseClick(on)
            compare(ToastLayer.toastText, qsTr("网络异常"))
            verify(ToastLayer.toastVisible)
            verify(sheet.opened)
            compare(Navigator.currentRoute, "/sensor/setting")
            sheet.close()
        }

        // The title bars of the settings and developer screens hold their back button and title
        // whole: nothing sticks out above or below the bar.
        function test_headers_not_clipped_data() {
            return [ { tag: "settings", route: "/sensor/setting" }, { tag: "developer", route: "/sensor/setting/developer" } ]
        }
        function test_headers_not_clipped(data) {
            Navigator.open(data.route, sample)
            var page = stack.currentItem
            waitForRendering(page)
            var header = findChild(page, "screenHeader")
            verify(header)
            var back = findChild(header, "backButton")
            var title = findChild(header, "headerTitle")
            compare(title.text, page.title)
            var parts = [back, title]
            for (var i = 0; i < parts.length; ++i) {
                var p = parts[i].mapToItem(header, 0, 0)
                verify(p.y >= 0)
                verify(p.y + parts[i].height <= header.height)
            }
            verify(back.implicitHeight <= header.height)
            verify(title.implicitHeight <= header.height)
        }

        // The rename field takes the keyboard focus when its sheet opens.
        function test_rename_field_focused() {
            var block = openSettings()
            var sheet = block.openRename()
            tryCompare(sheet, "opened", true)
            var field = findChild(sheet.contentItem, "nameField")
            tryVerify(function () { return field.activeFocus })
            sheet.close()
        }

        // The unbind confirmation's button is drawn as a destructive action, not a positive one.
        function test_unbind_confirmation_is_destructive() {
            var block = openSettings()
            var sheet = block.openUnbind()
            tryCompare(sheet, "opened", true)
            var ok = findChild(sheet.contentItem, "confirmOk")
            verify(ok.destructive)
            var fill = findChild(ok, "primaryButtonFill")
            verify(!Qt.colorEqual(fill.color, ThemeState.primaryColor))
            verify(Qt.colorEqual(fill.color, "#E53935"))
            sheet.close()
        }

        // A room name that is a preset key shows in the interface language; others as typed.
        function test_preset_room_name_translated_data() {
            return [
                { tag: "zh preset", lang: "zh", room: "客厅", shown: "客厅" },
                { tag: "en preset", lang: "en", room: "客厅", shown: "Livroom" },
                { tag: "en bathroom", lang: "en", room: "卫生间", shown: "Bathroom" },
                { tag: "en typed", lang: "en", room: "阁楼", shown: "阁楼" },
                { tag: "en key not a room", lang: "en", room: "设置", shown: "设置" }
            ]
        }
        function test_preset_room_name_translated(data) {
            LocaleController.changeLocale(data.lang)
            sample.roomName = data.room
            var block = openSettings()
            compare(findChild(block, "rowRoom").trailingText, data.shown)
            sample.roomName = "客厅"
            LocaleController.changeLocale("zh")
        }

        function test_unbind_confirmation_cancel() {
            var block = openSettings()
            // The button closes the screen's scrolling content; bring it into view first.
            var scroll = block.parent.parent
            scroll.contentY = Math.max(0, scroll.contentHeight - scroll.height)
            waitForRendering(stack.currentItem)
            mouseClick(findChild(block, "unbindButton"))
            var sheet = block.unbindConfirm
            verify(sheet)
            compare(sheet.objectName, "unbindConfirm")
            tryCompare(sheet, "opened", true)
            compare(findChild(sheet.contentItem, "confirmOk").text, qsTr("解除绑定"))
            compare(findChild(sheet.contentItem, "confirmCancel").text, qsTr("取消"))
            mouseClick(findChild(sheet.contentItem, "confirmCancel"))
            tryCompare(sheet, "opened", false)
            compare(Navigator.currentRoute, "/sensor/setting")
        }

        function test_developer_rows() {
            Navigator.open("/sensor/setting/developer", sample)
            var page = stack.currentItem
            waitForRendering(page)
            compare(page.title, "Developer")
            verify(page.net !== null)
            compare(findChild(page, "logText").text, "[]")
            // A click on a click row sends at once.
            ToastLayer.hideToast()
            mouseClick(findChild(page, "cmdST"))
            compare(ToastLayer.toastText, qsTr("已经发送"))
            // A click on "设备重启" does nothing; a long press sends "R".
            ToastLayer.hideToast()
            var restart = findChild(page, "cmdR")
            compare(findChild(restart, "listTitle").text, qsTr("设备重启"))
            mouseClick(restart)
            compare(ToastLayer.toastVisible, false)
            mousePress(restart)
            tryCompare(ToastLayer, "toastVisible", true, 3000)
            mouseRelease(restart)
            compare(ToastLayer.toastText, qsTr("已经发送"))
        }

        function test_offline_variants_data() {
            return [
                { tag: "offline", ota: false, sleep: false, remote: false, title: qsTr("设备已离线"), hint: qsTr("检查离线提示") },
                { tag: "firmware", ota: true, sleep: true, remote: true, title: qsTr("设备正在更新固件"), hint: qsTr("设备正在更新固件提示") },
                { tag: "asleep", ota: false, sleep: true, remote: true, title: qsTr("设备正在休眠"), hint: qsTr("唤醒设备提示") },
                { tag: "remote client", ota: false, sleep: false, remote: true, title: qsTr("远程客户端已离线"), hint: qsTr("远程客户端离线提示") }
            ]
        }

        function test_offline_variants(data) {
            var card = createTemporaryObject(offlineComp, host, { ota: data.ota, sleep: data.sleep, remoteOffline: data.remote })
            compare(findChild(card, "offlineTitle").text, data.title)
            compare(findChild(card, "offlineHint").text, data.hint)
        }
    }
}
