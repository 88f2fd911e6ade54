import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// The job screens of the outlet offscreen: the list's status card, the add screen's choices and
// sheets, a job without a weekday that is never sent, and the wheel picker moved by the mouse
// wheel and the keyboard.
Item {
    id: host
    width: 414
    height: 760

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

    Component {
        id: pickerComponent
        MyCupertinoDatePicker {
            width: 400
            height: 250
        }
    }

    // As in the window: toasts and loading above every screen and sheet.
    ToastOverlay { anchors.fill: parent }

    SignalSpy { id: reported; signalName: "dateTimeChanged" }

    TestCase {
        name: "Scene"
        when: windowShown

        function initTestCase() {
            sample.id = 31
            sample.productName = "outlet1"
            sample.token = "tokscene"
            sample.deviceName = "阳台插座"
            sample.type = "POWER_SWITCH"
            sample.chipId = "A4CF12B0C006"
            sample.clientTopic = "su/outlet1/tokscene/client"
            sample.serverTopic = "su/outlet1/tokscene/server"
            sample.uuid = "outlet1_tokscene"
            sample.clientId = "outlet1_A4CF12B0C006"
        }

        function cleanup() {
            Navigator.replaceAll("/")
            wait(20)
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var kids = item.children
            for (var i = 0; i < kids.length; ++i) {
                var found = findNamed(kids[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                var inContent = findNamed(item.contentItem, name)
                if (inContent)
                    return inContent
            }
            return null
        }
        function overlayNamed(name) { return findNamed(Overlay.overlay, name) }

        function openAdd() {
            Navigator.open("/sensor/outlet/scene", sample)
            Navigator.open("/sensor/outlet/scene/add", sample)
            compare(Navigator.currentRoute, "/sensor/outlet/scene/add")
            return stack.currentItem
        }

        function test_list_shows_why_it_is_empty() {
            Navigator.open("/sensor/outlet/scene", sample)
            var page = stack.currentItem
            verify(page.scene !== null)
            compare(page.title, "定时任务")
            page.scene.getDataList(false)
            // Nothing listens where the job service would be: the list says so.
            tryCompare(page.scene, "listStatus", SceneController.Error, 15000)
            var status = findNamed(page, "sceneListStatus")
            verify(status && status.visible)
            compare(status.text, "网络异常")
            verify(findNamed(page, "sceneAddButton").visible)
        }

        function test_add_screen_shares_the_list_controller() {
            Navigator.open("/sensor/outlet/scene", sample)
            var list = stack.currentItem.scene
            Navigator.open("/sensor/outlet/scene/add", sample)
            compare(stack.currentItem.scene, list)
            compare(stack.currentItem.title, "添加定时任务")
            compare(list.actionNames, ["开电源", "关电源"])
            // The countdown, chosen at first, is ten minutes until a wheel moves.
            compare(list.wantIndex, 0)
            var picked = list.pickedDateTime()
            compare(picked.getHours(), 0)
            compare(picked.getMinutes(), 10)
        }

        function test_workdays_open_hour_and_minute_wheels() {
            var page = openAdd()
            var row = findNamed(page, "sceneWantCard_3")
            verify(row)
            mouseClick(row)
            compare(page.scene.wantIndex, 3)
            var sheet = page.openSheet
            verify(sheet)
            compare(sheet.objectName, "sceneDatetimeSheet")
            tryVerify(function () { return overlayNamed("wheel_hours") !== null })
            verify(overlayNamed("wheel_min") !== null)
            verify(overlayNamed("wheel_year") === null)
            compare(page.scene.cronTypeLabel, "循环任务")
            sheet.close()
        }

        function test_specific_time_offers_this_year_and_next() {
            var page = openAdd()
            mouseClick(findNamed(page, "sceneWantCard_1"))
            tryVerify(function () { return overlayNamed("wheel_year") !== null })
            var year = overlayNamed("wheel_year")
            compare(year.count, 2)
            var picker = overlayNamed("scenePicker")
            compare(picker.pickerState.entryText("year", 0), String(new Date().getFullYear()))
            compare(picker.pickerState.entryText("day", 0), "1 日")
            compare(picker.pickerState.entryText("month", 3), "四月")
            page.openSheet.close()
        }

        function test_custom_without_weekdays_is_never_sent() {
            var page = openAdd()
            mouseClick(findNamed(page, "sceneWantCard_4"))
            var sheet = page.openSheet
            verify(sheet)
            compare(sheet.objectName, "sceneWeekdaySheet")
            // The chips are laid out once the sheet has opened.
            tryCompare(sheet, "opened", true)
            waitForRendering(sheet.contentItem)
            for (var d = 0; d < 7; ++d) {
                var chip = null
                tryVerify(function () { chip = overlayNamed("weekdayChip_" + d); return chip !== null })
                if (page.scene.weekdays[d])
                    mouseClick(chip)
            }
            compare(page.scene.jobDescription, "请选择星期")
            // "确定" goes on to the time.
            sheet.submit()
            tryVerify(function () { return overlayNamed("wheel_hours") !== null })
            compare(page.openSheet.objectName, "sceneDatetimeSheet")
            page.openSheet.close()
            tryVerify(function () { return page.openSheet === null || !page.openSheet.visible })
            var confirm = findNamed(page, "sceneConfirm")
            verify(confirm.mapToItem(null, 0, confirm.height).y <= host.height)
            mouseClick(confirm)
            compare(ToastLayer.toastText, "请选择星期")
            compare(Navigator.currentRoute, "/sensor/outlet/scene/add")
            // All days again for the next test.
            for (var i = 0; i < 7; ++i)
                page.scene.setWeekday(i, true)
        }

        // A sheet left open when its screen is closed goes with the screen: nothing of it is left
        // to catch the next click.
        function test_sheet_goes_with_its_screen() {
            var page = openAdd()
            mouseClick(findNamed(page, "sceneWantCard_4"))
            var sheet = page.openSheet
            verify(sheet)
            tryCompare(sheet, "opened", true)
            Navigator.back()
            wait(0)
            tryVerify(function () { return overlayNamed("weekdayChip_0") === null })
            var list = stack.currentItem
            compare(Navigator.currentRoute, "/sensor/outlet/scene")
            mouseClick(findNamed(list, "sceneAddButton"))
            compare(Navigator.currentRoute, "/sensor/outlet/scene/add")
        }

        // The wheels of the add screen's sheet turn with the mouse wheel and follow a drag.
        function test_sheet_wheels_take_the_mouse() {
            var page = openAdd()
            mouseClick(findNamed(page, "sceneWantCard_0"))
            var sheet = page.openSheet
            tryCompare(sheet, "opened", true)
            var minutes = overlayNamed("wheel_min")
            compare(minutes.currentIndex, 10)
            mouseWheel(minutes, minutes.width / 2, minutes.height / 2, 0, 120)
            tryCompare(minutes, "currentIndex", 9)
            compare(page.scene.pickedDateTime().getMinutes(), 9)
            mouseDrag(minutes, minutes.width / 2, minutes.height / 2, 0, -100)
            tryVerify(function () { return minutes.currentIndex > 9 })
            sheet.close()
        }

        function test_picker_wheels_move_by_mouse_wheel_and_keys() {
            var picker = createTemporaryObject(pickerComponent, host, {
                initial: new Date(2026, 2, 31, 7, 5), minYear: 2026, maxYear: 2028, columnFormat: "y-M-d H:m"
            })
            reported.target = picker
            reported.clear()
            waitForRendering(picker)
            var month = findNamed(picker, "wheel_month")
            var day = findNamed(picker, "wheel_day")
            compare(month.currentIndex, 2)
            compare(day.count, 31)
            compare(day.currentIndex, 30)
            // One step of the mouse wheel: April, so the day wheel moves to the 30th.
            mouseWheel(month, month.width / 2, month.height / 2, 0, -120)
            tryCompare(month, "currentIndex", 3)
            tryCompare(day, "count", 30)
            tryCompare(day, "currentIndex", 29)
            compare(reported.signalArguments[reported.count - 1][0], "2026-04-30 07:05")
            // The keyboard moves the wheel with the focus.
            var hours = findNamed(picker, "wheel_hours")
            hours.forceActiveFocus()
            keyClick(Qt.Key_Down)
            tryCompare(hours, "currentIndex", 8)
            compare(reported.signalArguments[reported.count - 1][0], "2026-04-30 08:05")
            // February keeps its 28 days in the next year too.
            var year = findNamed(picker, "wheel_year")
            month.currentIndex = 1
            tryCompare(day, "count", 28)
            year.currentIndex = 1
            compare(picker.pickerState.year, 2027)
            compare(day.count, 28)
        }
    }
}
