import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// The home screen offscreen: the signed-out card, the app bar and its unread badge, the grid's
// columns and name spacing by window width, the empty views, the "shared" line, the network
// banner, icons, and taps on cards.
Item {
    id: host
    width: 414
    height: 700

    readonly property var listBody: ({
        deviceList: [
            { id: 11, productName: "pcSw3", deviceName: "书房电脑", type: "BOOT_SWITCH", roomName: "主卧", roomId: 2,
              chipId: "C001", token: "tokpcsw", share: 0, myIcon: "logo" },
            { id: 12, productName: "outlet1", deviceName: "客厅插座", type: "POWER_SWITCH", roomName: "客厅", roomId: 1,
              chipId: "C003", token: "tokoutlet", share: 0, myIcon: "net.outlet" },
            { id: 13, productName: "plant1", deviceName: "阳台绿萝", type: "PLANT", roomName: "客厅", roomId: 1,
              chipId: "C005", token: "tokplant", share: 1 },
            { id: 15, productName: "lamp9", deviceName: "未知设备", type: "LAMP", roomName: "主卧", roomId: 2,
              chipId: "C009", token: "toklamp", share: 0 }
        ],
        roomList: [ { id: 1, roomName: "客厅" }, { id: 2, roomName: "主卧" }, { id: 3, roomName: "书房" } ],
        homeList: [ { id: 5, name: "我的家" } ],
        noReadMsgCount: 0,
        sharMeDeviceCount: 1
    })

    Component { id: homeComp; HomeView { width: host.width; height: host.height } }
    Component { id: iconComp; HomeIcon {} }

    TestCase {
        id: test
        name: "Home"
        when: windowShown

        readonly property HomeController home: HomeController
        readonly property UserController user: UserController

        function signIn(uid) {
            verify(user.updateUserInfo({ uid: uid === undefined ? 7 : uid, token: "t", auth: { user: "u", pass: "p" } }))
        }

        function withList(extra) {
            var body = JSON.parse(JSON.stringify(host.listBody))
            for (var k in extra)
                body[k] = extra[k]
            verify(home.formatHomeListData(body))
        }

        // All objects under item with that objectName, depth first.
        function findAll(item, name, out) {
            out = out || []
            if (!item)
                return out
            if (item.objectName === name)
                out.push(item)
            var kids = item.children
            for (var i = 0; i < kids.length; ++i)
                findAll(kids[i], name, out)
            return out
        }

        function roomPage(view, index) {
            var pages = findChild(view, "roomPages")
            verify(pages)
            return pages.itemAt(index)
        }

        // The cards of a room page that show a device, in reading order.
        function visibleCards(room) {
            var cards = findAll(room, "deviceCard").filter(function (c) { return c.visible && c.device !== undefined })
            cards.sort(function (a, b) {
                var pa = a.mapToItem(room, 0, 0), pb = b.mapToItem(room, 0, 0)
                return pa.y !== pb.y ? pa.y - pb.y : pa.x - pb.x
            })
            return cards
        }

        function init() {
            host.width = 414
            NetworkBanner.onReachabilityChanged(true)
            home.tabRoomController.index = 0
        }

        function cleanup() {
            user.removeSignInInfo()
            verify(home.formatHomeListData({ deviceList: [] }))
            while (Navigator.depth > 1)
                Navigator.back()
        }

        function test_signed_out_shows_only_the_sign_in_card() {
            var view = createTemporaryObject(homeComp, host)
            verify(view)
            verify(!findChild(view, "homeAppBar").visible)
            var room = roomPage(view, 0)
            var card = findChild(room, "signInCard")
            verify(card)
            tryVerify(function () { return card.visible })
            compare(findChild(card, "signInText").text, qsTr("登录"))
            compare(visibleCards(room).length, 0)
            mouseClick(card)
            compare(Navigator.currentRoute, "/user/signin")
        }

        function test_columns_and_name_spacing_data() {
            return [
                { tag: "370", width: 370, columns: 2, spacing: 0 },
                { tag: "399", width: 399, columns: 2, spacing: 0 },
                { tag: "400", width: 400, columns: 2, spacing: 10 },
                { tag: "555", width: 555, columns: 3, spacing: 10 }
            ]
        }

        function test_columns_and_name_spacing(data) {
            host.width = data.width
            signIn()
            withList({})
            var view = createTemporaryObject(homeComp, host)
            var room = roomPage(view, 0)
            tryCompare(room, "width", data.width)
            compare(room.columns, data.columns)
            var cards = []
            tryVerify(function () { cards = visibleCards(room); return cards.length === 4 })
            // The first row holds `columns` cards side by side.
            var firstRow = cards.filter(function (c) { return c.mapToItem(room, 0, 0).y === cards[0].mapToItem(room, 0, 0).y })
            compare(firstRow.length, data.columns)
            compare(findChild(cards[0], "nameSpacer").height, data.spacing)
            // Cells are 1.64 times as wide as high.
            fuzzyCompare(cards[0].width / cards[0].height, 1.64, 0.01)
        }

        function test_unread_badge_data() {
            return [
                { tag: "0", count: 0, shown: false, text: "" },
                { tag: "99", count: 99, shown: true, text: "99" },
                { tag: "100", count: 100, shown: true, text: "99+" }
            ]
        }

        function test_unread_badge(data) {
            signIn()
            withList({ noReadMsgCount: data.count })
            var view = createTemporaryObject(homeComp, host)
            tryVerify(function () { return findChild(view, "homeAppBar").visible })
            var badge = findChild(view, "unreadBadge")
            compare(badge.visible, data.shown)
            if (data.shown)
                compare(findChild(badge, "unreadBadgeText").text, data.text)
        }

        function test_no_devices_shows_the_empty_views() {
            signIn()
            withList({ deviceList: [] })
            var view = createTemporaryObject(homeComp, host)
            var all = roomPage(view, 0)
            var bind = findChild(all, "bindDeviceView")
            tryVerify(function () { return bind.visible })
            compare(findChild(bind, "bindText").text, qsTr("绑定设备"))
            for (var i = 1; i < 4; ++i) {
                // A room page is made when it is first shown.
                home.tabRoomController.index = i
                var empty = null
                tryVerify(function () { empty = findChild(roomPage(view, i), "emptyRoomView"); return empty !== null })
                verify(empty.visible)
                compare(findChild(empty, "emptyRoomText").text, qsTr("此房间无设备"))
            }
        }

        function test_rooms_show_their_devices() {
            signIn()
            withList({})
            var view = createTemporaryObject(homeComp, host)
            var tabs = findChild(view, "roomTabBar")
            tryCompare(tabs, "count", 4)
            var names = function (room) {
                return visibleCards(room).map(function (c) { return c.device.deviceName })
            }
            tryVerify(function () { return names(roomPage(view, 0)).length === 4 })
            // Tapping a tab changes the room shown; its cards are built when it is.
            mouseClick(tabs.itemAt(1))
            compare(home.tabRoomController.index, 1)
            compare(findChild(view, "roomPages").currentIndex, 1)
            tryCompare(roomPage(view, 1), "rowCount", 1)
            compare(names(roomPage(view, 1)), ["客厅插座", "阳台绿萝"])
            mouseClick(tabs.itemAt(2))
            tryCompare(roomPage(view, 2), "rowCount", 1)
            compare(names(roomPage(view, 2)), ["书房电脑", "未知设备"])
            // A room without devices says so while others have some.
            mouseClick(tabs.itemAt(3))
            compare(findChild(view, "roomPages").currentIndex, 3)
            compare(names(roomPage(view, 3)).length, 0)
            verify(findChild(roomPage(view, 3), "emptyRoomView").visible)
        }

        function test_shared_device_line() {
            signIn()
            withList({})
            var view = createTemporaryObject(homeComp, host)
            for (var r = 0; r < 2; ++r) {
                home.tabRoomController.index = r
                var cards = []
                tryVerify(function () { cards = visibleCards(roomPage(view, r)); return cards.length > 0 })
                for (var i = 0; i < cards.length; ++i) {
                    var line = findChild(cards[i], "roomLine").text
                    compare(line, cards[i].device.share !== 0 ? qsTr("共享设备") : cards[i].device.roomName)
                }
            }
        }

        function test_card_taps() {
            signIn()
            withList({})
            var view = createTemporaryObject(homeComp, host)
            var cards = []
            tryVerify(function () { cards = visibleCards(roomPage(view, 0)); return cards.length === 4 })
            // A type outside the table: only name and room line, and a tap opens nothing.
            var lamp = cards[3]
            compare(lamp.device.type, "LAMP")
            compare(findChild(lamp, "kindBlock").item, null)
            mouseClick(lamp)
            compare(Navigator.depth, 1)
            // A known type opens its device screen.
            mouseClick(cards[1])
            compare(Navigator.depth, 2)
        }

        // Room pages other than the one shown (and, a moment later, its neighbours) are not made
        // until they are shown.
        function test_room_pages_made_when_shown() {
            signIn()
            withList({})
            var view = createTemporaryObject(homeComp, host)
            tryCompare(findChild(view, "roomTabBar"), "count", 4)
            tryVerify(function () { return visibleCards(roomPage(view, 0)).length === 4 })
            compare(findChild(roomPage(view, 3), "roomContent").item, null)
            home.tabRoomController.index = 3
            tryVerify(function () { return findChild(roomPage(view, 3), "roomContent").item !== null })
            verify(findChild(roomPage(view, 3), "emptyRoomView").visible)
        }

        // Before the home is warm a room page makes only the rows in view; the rows just below
        // follow once it is.
        Component {
            id: roomComp
            HomeRoomView {
                width: 414
                height: 700
                controller: HomeController
                user: UserController
                tab: ({ text: "", key: "roomtab_0_" })
                warm: false
            }
        }

        function test_rows_out_of_view_follow_when_warm() {
            signIn()
            var body = JSON.parse(JSON.stringify(host.listBody))
            for (var i = 0; i < 40; ++i)
                body.deviceList.push({ id: 100 + i, productName: "lamp9", deviceName: "灯 " + i, type: "LAMP",
                                       roomName: "客厅", roomId: 1, chipId: "L" + i, token: "tl" + i, share: 0 })
            verify(home.formatHomeListData(body))
            var room = createTemporaryObject(roomComp, host)
            tryVerify(function () { return findAll(room, "deviceCard").length > 0 })
            waitForRendering(room)
            var rowsInView = Math.ceil(room.height / (room.cellHeight + room.cellSpacing))
            var cold = findAll(room, "deviceCard").length
            verify(cold <= rowsInView * room.columns, cold + " cards for " + rowsInView + " rows in view")
            room.warm = true
            tryVerify(function () { return findAll(room, "deviceCard").length > cold })
            verify(findAll(room, "deviceCard").length < room.rowCount * room.columns)
        }

        // A card makes its kind block once, keeps it while the home is hidden (the user tab is
        // shown) and gives it the device's live record once there is one.
        function test_cards_keep_their_blocks() {
            home.registerHomeBlock("PROBE_KIND", Qt.resolvedUrl("../data/home/ProbeHomeBlock.qml"))
            signIn()
            var body = JSON.parse(JSON.stringify(host.listBody))
            body.deviceList.push({ id: 16, productName: "probe1", deviceName: "探针", type: "PROBE_KIND",
                                   roomName: "客厅", roomId: 1, chipId: "C016", token: "tokprobe", share: 0 })
            verify(home.formatHomeListData(body))
            var view = createTemporaryObject(homeComp, host)
            var card = null
            tryVerify(function () {
                var cards = visibleCards(roomPage(view, 0))
                card = cards.length === 5 ? cards[4] : null
                return card !== null
            })
            var block = findChild(card, "kindBlock").item
            verify(block)
            compare(block.uuid, "probe1_tokprobe")
            card.loadBlock()
            verify(findChild(card, "kindBlock").item === block)

            view.visible = false
            wait(50)
            compare(card.device.id, 16)
            view.visible = true
            verify(findChild(card, "kindBlock").item === block)

            // Once the device has a record of its own (a seed or a first message), the block
            // follows that record instead of the stand-in.
            verify(block.liveState === home.emptyLiveState)
            var record = home.mqtt.ensureLiveState("probe1_tokprobe")
            tryVerify(function () { return block.liveState === record })
            verify(findChild(card, "kindBlock").item === block)
        }

        function test_network_banner() {
            signIn()
            withList({})
            var view = createTemporaryObject(homeComp, host)
            var banner = findChild(roomPage(view, 0), "networkBanner")
            verify(!banner.visible)
            NetworkBanner.onReachabilityChanged(false)
            tryVerify(function () { return banner.visible })
            NetworkBanner.onReachabilityChanged(true)
            tryVerify(function () { return !banner.visible })
            // Without devices there is no banner.
            withList({ deviceList: [] })
            NetworkBanner.onReachabilityChanged(false)
            verify(!findChild(roomPage(view, 0), "networkBanner").visible)
        }

        function test_icons() {
            // "logo" is the built-in asset.
            var logo = createTemporaryObject(iconComp, host, { myIcon: "logo", deviceId: 12 })
            compare(logo.heroTag, "deviceId_12")
            var picture = findChild(logo, "picture")
            compare(picture.source.toString(), "qrc:/Vandu/assets/images/logo.png")
            tryCompare(picture, "status", Image.Ready)
            compare(picture.width, 45)
            // A "net." name is the file-server picture of the whole name; one that cannot load
            // shows the red error icon.
            var net = createTemporaryObject(iconComp, host, { myIcon: "net.outlet", deviceId: 13 })
            var netPicture = findChild(net, "picture")
            verify(netPicture.source.toString().indexOf("image://vandu/net/") === 0)
            verify(decodeURIComponent(netPicture.source.toString()).indexOf("/app/vandu/icon/net.outlet.png") > 0)
            tryCompare(netPicture, "status", Image.Error)
            verify(findChild(net, "errorIcon").visible)
            tryCompare(findChild(net, "errorIcon"), "status", Image.Ready)
            // An icon that loads has not read the error icon at all.
            compare(String(findChild(logo, "errorIcon").source), "")
            compare(ImageUtils.getAssetImage("AppIcon"), "qrc:/Vandu/assets/images/AppIcon.png")
            verify(ImageUtils.getAssetImage("https://example.invalid/a.png").indexOf("image://vandu/net/") === 0)
        }
    }
}
