import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// The shared controls' rules. Everything is created under this visible host (the TestCase
// itself is not visible).
Item {
    id: host
    width: 414
    height: 700

    Component { id: dialogComp; MyDialog { destroyOnClose: false } }
    Component { id: sheetComp; MyShowModalBottomSheet { destroyOnClose: false } }
    Component { id: confirmComp; MyShowConfirm { destroyOnClose: false } }
    Component { id: switchComp; TextSwitch { onText: "已授权"; offText: "未授权" } }
    Component { id: emptyComp; EmptyWidget { width: 400; height: 200 } }
    Component { id: tipsComp; TipsBar { width: 300 } }
    Component { id: listRowComp; MyList { width: 360 } }
    Component { id: bodyComp; Label { text: "body"; objectName: "bodyText" } }
    Component { id: sheetContentComp; Item { property var sheet: null; objectName: "content" } }
    Component {
        id: refreshComp
        RefreshList {
            width: 300
            height: 400
            model: 5
            delegate: Rectangle { width: 300; height: 60; color: index % 2 ? "#EEE" : "#DDD" }
        }
    }
    Component {
        id: appBarComp
        Item {
            width: 360
            height: 600
            property alias bar: bar
            property alias list: list
            MySliverAppBarFlexSpace { id: bar; width: parent.width; title: "设置"; flickable: list; showBack: false }
            ListView {
                id: list
                anchors.top: bar.bottom
                width: parent.width
                height: 400
                model: 30
                delegate: Rectangle { width: 360; height: 50 }
            }
        }
    }

    SignalSpy { id: refreshSpy; signalName: "refreshRequested" }
    SignalSpy { id: loadSpy; signalName: "loadMoreRequested" }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            // Chinese texts: the default labels below are looked up in the zh table.
            LocaleController.changeLocale("zh")
            compare(LocaleState.language, "zh")
        }

        // --- MyDialog ---

        function test_dialog_confirm_handler_decides_data() {
            return [
                { tag: "handler answers true", answer: true, open: false },
                { tag: "handler answers false", answer: false, open: true },
                { tag: "handler answers nothing", answer: undefined, open: true },
            ]
        }
        function test_dialog_confirm_handler_decides(data) {
            var calls = []
            var d = createTemporaryObject(dialogComp, host, {
                title: "T", body: bodyComp,
                confirmHandler: function (redraw, dialog) { calls.push(dialog); redraw(); return data.answer }
            })
            tryCompare(d, "opened", true)
            var ok = findChild(d.contentItem, "dialogConfirm")
            mouseClick(ok)
            compare(calls.length, 1)
            compare(calls[0], d)
            compare(d.revision, 1)         // the handler redrew the dialog
            tryCompare(d, "visible", data.open)
        }

        function test_dialog_without_handler_closes_on_confirm() {
            var d = createTemporaryObject(dialogComp, host, { title: "T" })
            tryCompare(d, "opened", true)
            mouseClick(findChild(d.contentItem, "dialogConfirm"))
            tryCompare(d, "visible", false)
        }

        function test_dialog_buttons_hidden_for_empty_texts_data() {
            return [
                { tag: "both", cancel: "取消", confirm: "确定", showCancel: true, showConfirm: true },
                { tag: "no cancel", cancel: "", confirm: "确定", showCancel: false, showConfirm: true },
                { tag: "no confirm", cancel: "取消", confirm: "", showCancel: true, showConfirm: false },
                { tag: "neither", cancel: "", confirm: "", showCancel: false, showConfirm: false },
            ]
        }
        function test_dialog_buttons_hidden_for_empty_texts(data) {
            var d = createTemporaryObject(dialogComp, host, { title: "T", cancelText: data.cancel, confirmText: data.confirm })
            tryCompare(d, "opened", true)
            compare(findChild(d.contentItem, "dialogCancel").visible, data.showCancel)
            compare(findChild(d.contentItem, "dialogConfirm").visible, data.showConfirm)
        }

        function test_dialog_default_texts_and_cancel_closes() {
            var d = createTemporaryObject(dialogComp, host, { title: "T" })
            tryCompare(d, "opened", true)
            var cancel = findChild(d.contentItem, "dialogCancel")
            compare(cancel.text, "取消")
            compare(findChild(d.contentItem, "dialogConfirm").text, "确定")
            mouseClick(cancel)
            tryCompare(d, "visible", false)
        }

        function test_dialog_back_key_only_when_allowed_data() {
            return [ { tag: "allowed", dismissible: true, open: false },
                     { tag: "not allowed", dismissible: false, open: true } ]
        }
        function test_dialog_back_key_only_when_allowed(data) {
            var d = createTemporaryObject(dialogComp, host, { title: "T", dismissible: data.dismissible })
            tryCompare(d, "opened", true)
            keyClick(Qt.Key_Escape)
            wait(50)
            compare(d.visible, data.open)
            // a tap outside follows the same rule
            if (data.open) {
                mouseClick(host, 5, 5)
                wait(50)
                verify(d.visible)
            }
        }

        function test_dialog_width_and_redrawn_body() {
            var d = createTemporaryObject(dialogComp, host, { title: "T", subtitle: "S", body: bodyComp })
            tryCompare(d, "opened", true)
            verify(d.width <= host.width)          // 500 asked, the window is narrower
            verify(findChild(d.contentItem, "dialogSubtitle").visible)
            compare(findChild(d.contentItem, "dialogBody").visible, true)
            d.body = sheetContentComp                // the body may change while open
            verify(findChild(d.contentItem, "content") !== null)
        }

        // --- MyShowModalBottomSheet ---

        function test_sheet_title_bars_data() {
            return [
                { tag: "closeButton (default)", bar: undefined, close: true, mini: false, submit: false },
                { tag: "closeButton", bar: "closeButton", close: true, mini: false, submit: false },
                { tag: "miniBar", bar: "miniBar", close: false, mini: true, submit: false },
                { tag: "submitButton", bar: "submitButton", close: false, mini: false, submit: true },
            ]
        }
        function test_sheet_title_bars(data) {
            var props = { title: "标题", content: sheetContentComp }
            if (data.bar !== undefined)
                props.titleBar = data.bar
            var s = createTemporaryObject(sheetComp, host, props)
            tryCompare(s, "opened", true)
            compare(s.height, 300)
            compare(findChild(s.contentItem, "sheetCloseBar").visible, data.close)
            compare(findChild(s.contentItem, "sheetMiniBar").visible, data.mini)
            compare(findChild(s.contentItem, "sheetSubmitBar").visible, data.submit)
            compare(findChild(s.contentItem, "content").sheet, s)
        }

        function test_sheet_close_icon_closes() {
            var s = createTemporaryObject(sheetComp, host, { title: "标题" })
            tryCompare(s, "opened", true)
            mouseClick(findChild(s.contentItem, "sheetClose"))
            tryCompare(s, "visible", false)
        }

        function test_sheet_mini_bar_tap_closes() {
            var s = createTemporaryObject(sheetComp, host, { title: "标题", titleBar: "miniBar" })
            tryCompare(s, "opened", true)
            var handle = findChild(s.contentItem, "sheetGrabHandle")
            compare(handle.width, 48)
            compare(handle.height, 4)
            mouseClick(findChild(s.contentItem, "sheetMiniBar"))
            tryCompare(s, "visible", false)
        }

        function test_sheet_submit_runs_handler_which_decides() {
            var got = []
            var s = createTemporaryObject(sheetComp, host, {
                title: "标题", titleBar: "submitButton",
                buttonHandler: function (sheet) { got.push(sheet) } })
            tryCompare(s, "opened", true)
            var submit = findChild(s.contentItem, "sheetSubmit")
            compare(submit.text, "确定")
            mouseClick(submit)
            compare(got.length, 1)
            compare(got[0], s)
            wait(50)
            verify(s.visible)                       // the handler did not close it
            s.buttonHandler = function (sheet) { sheet.close() }
            mouseClick(submit)
            tryCompare(s, "visible", false)
        }

        // --- MyShowConfirm ---

        function test_confirm_sheet_default_label_and_buttons() {
            var handled = []
            var c = createTemporaryObject(confirmComp, host, { title: "确认删除",
                handler: function (sheet) { handled.push(sheet) } })
            tryCompare(c, "opened", true)
            compare(c.height, 150)
            verify(findChild(c.contentItem, "sheetMiniBar").visible)
            var ok = findChild(c.contentItem, "confirmOk")
            compare(ok.text, "确认")
            compare(findChild(c.contentItem, "confirmCancel").text, "取消")
            mouseClick(ok)
            compare(handled.length, 1)
            compare(handled[0], c)
            wait(50)
            verify(c.visible)                       // only the handler closes it
            mouseClick(findChild(c.contentItem, "confirmCancel"))
            tryCompare(c, "visible", false)
        }

        function test_confirm_sheet_given_label() {
            var c = createTemporaryObject(confirmComp, host, { title: "T", confirmText: "删除",
                handler: function (sheet) { sheet.close() } })
            tryCompare(c, "opened", true)
            var ok = findChild(c.contentItem, "confirmOk")
            compare(ok.text, "删除")
            mouseClick(ok)
            tryCompare(c, "visible", false)
        }

        function test_confirm_sheet_label_in_english() {
            LocaleController.changeLocale("en")
            var c = createTemporaryObject(confirmComp, host, { title: "T" })
            tryCompare(c, "opened", true)
            compare(findChild(c.contentItem, "confirmOk").text, "Confirm")
            compare(findChild(c.contentItem, "confirmCancel").text, "Cancel")
            LocaleController.changeLocale("zh")
            compare(findChild(c.contentItem, "confirmOk").text, "确认")
        }

        // --- TextSwitch ---

        function test_switch_reports_its_new_value_data() {
            return [ { tag: "off → on", value: false }, { tag: "on → off", value: true } ]
        }
        function test_switch_reports_its_new_value(data) {
            var reported = []
            var sw = createTemporaryObject(switchComp, host, { value: data.value,
                changeHandler: function (v) { reported.push(v) } })
            waitForRendering(sw)
            mouseClick(sw)
            compare(reported, [!data.value])
            compare(sw.value, data.value)           // the screen's value decides what is shown
            sw.value = !data.value
            compare(findChild(sw, "switchOnText").text, "已授权")
            compare(findChild(sw, "switchOffText").text, "未授权")
            tryCompare(findChild(sw, "switchOnText"), "opacity", sw.value ? 1 : 0)
        }

        // --- EmptyWidget, TipsBar, MyList ---

        function test_empty_widget_tap_retries() {
            var taps = 0
            var e = createTemporaryObject(emptyComp, host, { text: "无数据", tapHandler: function () { taps++ } })
            var card = findChild(e, "emptyCard")
            compare(card.width, 200)
            compare(card.height, 100)
            compare(findChild(e, "emptyText").text, "无数据")
            mouseClick(card)
            compare(taps, 1)
        }

        function test_tips_bar_arrow_only_with_handler() {
            var t = createTemporaryObject(tipsComp, host, { text: "提示" })
            verify(!findChild(t, "tipsArrow").visible)
            var taps = 0
            t.tapHandler = function () { taps++ }
            verify(findChild(t, "tipsArrow").visible)
            mouseClick(t)
            compare(taps, 1)
            compare(findChild(t, "tipsText").maximumLineCount, 10)
        }

        function test_list_row_arrow_and_handlers_data() {
            return [
                { tag: "plain", tap: false, long: false, showArrow: true, arrow: false },
                { tag: "tap", tap: true, long: false, showArrow: true, arrow: true },
                { tag: "long press", tap: false, long: true, showArrow: true, arrow: true },
                { tag: "arrow off", tap: true, long: false, showArrow: false, arrow: false },
            ]
        }
        function test_list_row_arrow_and_handlers(data) {
            var taps = 0, longs = 0
            var props = { title: "标题", subtitle: "副标题", isNew: true, trailingText: "右", showArrow: data.showArrow }
            if (data.tap) props.tapHandler = function () { taps++ }
            if (data.long) props.longPressHandler = function () { longs++ }
            var row = createTemporaryObject(listRowComp, host, props)
            waitForRendering(row)
            compare(findChild(row, "listArrow").visible, data.arrow)
            verify(findChild(row, "listNewBadge").visible)
            compare(findChild(row, "listTrailingText").text, "右")
            mouseClick(row)
            compare(taps, data.tap ? 1 : 0)
            mousePress(row)
            wait(1200)
            mouseRelease(row)
            compare(longs, data.long ? 1 : 0)
        }

        // --- RefreshList ---

        function pull(item, dy) {
            var x = item.width / 2
            var y = dy > 0 ? 40 : item.height - 40
            mousePress(item, x, y)
            var steps = 12
            for (var i = 1; i <= steps; ++i)
                mouseMove(item, x, y + dy * i / steps, 16, Qt.LeftButton)
            mouseRelease(item, x, y + dy, Qt.LeftButton)
        }

        function test_refresh_list_mouse_pull_refreshes() {
            var r = createTemporaryObject(refreshComp, host, { resultHoldMs: 100 })
            refreshSpy.target = r
            refreshSpy.clear()
            waitForRendering(r)
            // A list at rest has not made its indicator's content.
            compare(findChild(r, "refreshHeaderText"), null)
            pull(r, 160)
            tryCompare(refreshSpy, "count", 1)
            compare(r.refreshState, "working")
            compare(findChild(r, "refreshHeaderText").text, "正在刷新")
            r.finishRefresh(true, false)
            compare(r.refreshState, "done")
            compare(findChild(r, "refreshHeaderText").text, "刷新完成")
            verify(r.hasRefreshed)
            tryCompare(r, "refreshState", "idle")
            tryCompare(r.listView, "topMargin", 0)
        }

        function test_refresh_list_short_pull_does_nothing() {
            var r = createTemporaryObject(refreshComp, host)
            refreshSpy.target = r
            refreshSpy.clear()
            waitForRendering(r)
            pull(r, 30)
            wait(100)
            compare(refreshSpy.count, 0)
            compare(r.refreshState, "idle")
        }

        function test_refresh_list_failed_refresh() {
            var r = createTemporaryObject(refreshComp, host, { resultHoldMs: 100 })
            r.beginRefresh()
            compare(r.refreshState, "working")
            r.finishRefresh(false, false)
            compare(findChild(r, "refreshHeaderText").text, "刷新失败")
            tryCompare(r, "refreshState", "idle")
            verify(!r.hasRefreshed)
        }

        function test_refresh_list_pull_up_loads_more_until_no_more() {
            var r = createTemporaryObject(refreshComp, host, { enableLoadMore: true, resultHoldMs: 100 })
            loadSpy.target = r
            loadSpy.clear()
            waitForRendering(r)
            pull(r, -200)
            tryCompare(loadSpy, "count", 1)
            compare(r.loadState, "working")
            compare(findChild(r, "refreshFooterText").text, "正在加载")
            r.finishLoad(true, true)
            compare(r.loadState, "noMore")
            compare(findChild(r, "refreshFooterText").text, "已经到底")
            wait(150)
            pull(r, -200)
            wait(100)
            compare(loadSpy.count, 1)               // nothing more is asked for
            // a refresh makes loading possible again
            r.beginRefresh()
            r.finishRefresh(true, false)
            compare(r.loadState, "idle")
        }

        function test_refresh_list_texts_follow_the_language() {
            var r = createTemporaryObject(refreshComp, host)
            compare(r.refreshText("dragging"), "下滑刷新")
            compare(r.loadText("armed"), "准备加载")
            LocaleController.changeLocale("en")
            compare(r.refreshText("armed"), "Release to refresh")
            compare(r.loadText("noMore"), "That's all")
            LocaleController.changeLocale("zh")
        }

        // --- MySliverAppBarFlexSpace ---

        function test_app_bar_collapses_and_title_fades_in() {
            var page = createTemporaryObject(appBarComp, host)
            waitForRendering(page)
            compare(page.bar.height, 100)
            verify(!page.bar.collapsed)
            compare(findChild(page.bar, "appBarTitle").opacity, 0)
            page.list.contentY = 300
            compare(page.bar.height, 56)
            verify(page.bar.collapsed)
            tryCompare(findChild(page.bar, "appBarTitle"), "opacity", 1, 2000)
            page.list.contentY = 20
            compare(page.bar.height, 80)
        }
    }
}
