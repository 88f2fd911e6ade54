import QtQuick
import QtQuick.Controls
import Vandu

// RefreshList — the pull-to-refresh list frame of every list screen (touch and mouse alike).
//
// Use it like a ListView:
//
//   RefreshList {
//       id: list
//       model: controller.items
//       delegate: MyList { title: modelData.name }
//       enableLoadMore: true
//       onRefreshRequested: controller.getNetData()          // pull down
//       onLoadMoreRequested: controller.getNextPage()        // pull up
//       Connections {
//           target: controller
//           function onRefreshFinished(ok, noMore) { list.finishRefresh(ok, noMore) }
//           function onLoadFinished(ok, noMore) { list.finishLoad(ok, noMore) }
//       }
//   }
//
// Signals
//   refreshRequested()    the user pulled down past triggerDistance and let go (or beginRefresh())
//   loadMoreRequested()   the user pulled up past triggerDistance and let go
// The controller says how it went:
//   finishRefresh(success, noMore)  "刷新完成" / "刷新失败" (or "没有更多" with noMore) for
//                                   resultHoldMs, then the indicator closes. A successful refresh
//                                   clears the "no more" state of the bottom unless noMore says so.
//   finishLoad(success, noMore)     "加载完成" / "加载失败"; with noMore the bottom shows "已经到底"
//                                   and asks for nothing more until the next refresh.
//   beginRefresh()                  opens the top indicator and asks for a refresh (first load).
//   resetNoMore()                   allows loading more again.
// States (refreshState, loadState): "idle", "dragging", "armed", "ready", "working", "done",
// "failed", "noMore". The texts are the application-wide translation keys of these states, and a
// caption with the time of the last refresh / load.
// The ListView itself is `listView`; model, delegate, header, footer and spacing are forwarded.
Item {
    id: root

    property alias listView: list
    property alias model: list.model
    property alias delegate: list.delegate
    property alias header: list.header
    property alias footer: list.footer
    property alias spacing: list.spacing
    property alias count: list.count

    property bool enableRefresh: true
    property bool enableLoadMore: false
    property real triggerDistance: 60
    property real indicatorHeight: 56
    property int resultHoldMs: 1000

    property string refreshState: "idle"
    property string loadState: "idle"
    property date lastRefreshTime
    property date lastLoadTime
    property bool hasRefreshed: false
    property bool hasLoaded: false

    signal refreshRequested()
    signal loadMoreRequested()

    // How far the content is pulled past its top / bottom end (0 when not).
    readonly property real topPull: Math.max(0, (list.originY - list.topMargin) - list.contentY)
    readonly property real bottomPull: {
        var restTop = list.originY - list.topMargin
        var maxY = Math.max(restTop, list.originY + list.contentHeight + list.bottomMargin - list.height)
        return Math.max(0, list.contentY - maxY)
    }

    function refreshText(state) {
        switch (state) {
        case "armed": return qsTr("松开刷新")
        case "ready": return qsTr("准备刷新")
        case "working": return qsTr("正在刷新")
        case "done": return qsTr("刷新完成")
        case "failed": return qsTr("刷新失败")
        case "noMore": return qsTr("没有更多")
        default: return qsTr("下滑刷新")
        }
    }
    function loadText(state) {
        switch (state) {
        case "armed": return qsTr("准备加载")
        case "ready": return qsTr("正在加载")
        case "working": return qsTr("正在加载")
        case "done": return qsTr("加载完成")
        case "failed": return qsTr("加载失败")
        case "noMore": return qsTr("已经到底")
        default: return qsTr("上滑加载")
        }
    }

    function _busyTop() { return refreshState === "ready" || refreshState === "working" || refreshState === "done"
                                 || refreshState === "failed" || (refreshState === "noMore" && refreshHold.running) }
    function _busyBottom() { return loadState === "ready" || loadState === "working" || loadState === "done" || loadState === "failed" }

    function beginRefresh() {
        if (!enableRefresh || _busyTop() || _busyBottom())
            return
        list.topMargin = indicatorHeight
        list.contentY = list.originY - indicatorHeight
        _startRefresh()
    }

    function _startRefresh() {
        refreshState = "ready"
        list.topMargin = indicatorHeight
        refreshState = "working"
        refreshRequested()
    }

    function _startLoad() {
        loadState = "ready"
        list.bottomMargin = indicatorHeight
        loadState = "working"
        loadMoreRequested()
    }

    function finishRefresh(success, noMore) {
        if (refreshState !== "working" && refreshState !== "ready")
            return
        if (success) {
            lastRefreshTime = new Date()
            hasRefreshed = true
            loadState = noMore ? "noMore" : "idle"
        }
        refreshState = noMore ? "noMore" : (success ? "done" : "failed")
        refreshHold.restart()
    }

    function finishLoad(success, noMore) {
        if (loadState !== "working" && loadState !== "ready")
            return
        if (success) {
            lastLoadTime = new Date()
            hasLoaded = true
        }
        loadState = noMore ? "noMore" : (success ? "done" : "failed")
        loadHold.restart()
    }

    function resetNoMore() {
        if (loadState === "noMore")
            loadState = "idle"
    }

    Timer {
        id: refreshHold
        interval: root.resultHoldMs
        onTriggered: {
            root.refreshState = "idle"
            list.topMargin = 0
            list.returnToBounds()
        }
    }
    Timer {
        id: loadHold
        interval: root.resultHoldMs
        onTriggered: {
            if (root.loadState !== "noMore")
                root.loadState = "idle"
            list.bottomMargin = 0
            list.returnToBounds()
        }
    }

    clip: true

    ListView {
        id: list
        objectName: "refreshListView"
        anchors.fill: parent

        MyCustomScrollBehavior { target: list }

        onContentYChanged: {
            if (!dragging)
                return
            if (root.enableRefresh && !root._busyTop() && !root._busyBottom()) {
                if (root.topPull > 0)
                    root.refreshState = root.topPull >= root.triggerDistance ? "armed" : "dragging"
                else if (root.refreshState === "dragging" || root.refreshState === "armed")
                    root.refreshState = "idle"
            }
            if (root.enableLoadMore && root.loadState !== "noMore" && !root._busyBottom() && !root._busyTop()) {
                if (root.bottomPull > 0)
                    root.loadState = root.bottomPull >= root.triggerDistance ? "armed" : "dragging"
                else if (root.loadState === "dragging" || root.loadState === "armed")
                    root.loadState = "idle"
            }
        }
        onDraggingChanged: {
            if (dragging)
                return
            if (root.refreshState === "armed")
                root._startRefresh()
            else if (root.refreshState === "dragging")
                root.refreshState = "idle"
            if (root.loadState === "armed")
                root._startLoad()
            else if (root.loadState === "dragging")
                root.loadState = "idle"
        }
    }

    // The top indicator sits right above the content's first pixel.
    Item {
        id: topIndicator
        objectName: "refreshHeader"
        width: root.width
        height: root.indicatorHeight
        y: (list.originY - list.contentY) - height
        visible: root.enableRefresh && y > -height

        // Its content is made the first time it comes into view: a list at rest does not pay for
        // the busy indicator and its texts.
        property bool _used: false
        onVisibleChanged: if (visible) _used = true
        Loader {
            anchors.centerIn: parent
            active: topIndicator.visible || topIndicator._used
            // qmllint disable unqualified
            sourceComponent: Row {
                spacing: 10
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    visible: root.refreshState === "working" || root.refreshState === "ready"
                    running: visible
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !(root.refreshState === "working" || root.refreshState === "ready")
                    text: root.refreshState === "done" ? "✓" : (root.refreshState === "failed" ? "✕" : (root.refreshState === "armed" ? "↑" : "↓"))
                    color: ThemeState.subTextColor
                    font.pixelSize: 16
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Label {
                        objectName: "refreshHeaderText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.refreshText(root.refreshState)
                        color: ThemeState.subTextColor
                        font.pixelSize: 13
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.hasRefreshed
                        text: qsTr("上次刷新时间") + " " + Qt.formatTime(root.lastRefreshTime, "hh:mm")
                        color: ThemeState.subTextColor
                        font.pixelSize: 10
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    // The bottom indicator rises from the bottom edge as the content is pulled up.
    Item {
        id: bottomIndicator
        objectName: "refreshFooter"
        width: root.width
        height: root.indicatorHeight
        y: root.height - Math.min(root.indicatorHeight,
                                  root._busyBottom() ? root.indicatorHeight : root.bottomPull)
        visible: root.enableLoadMore && y < root.height

        property bool _used: false
        onVisibleChanged: if (visible) _used = true
        Loader {
            anchors.centerIn: parent
            active: bottomIndicator.visible || bottomIndicator._used
            // qmllint disable unqualified
            sourceComponent: Row {
                spacing: 10
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    visible: root.loadState === "working" || root.loadState === "ready"
                    running: visible
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Label {
                        objectName: "refreshFooterText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.loadText(root.loadState)
                        color: ThemeState.subTextColor
                        font.pixelSize: 13
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.hasLoaded && root.loadState !== "noMore"
                        text: qsTr("上次加载时间") + " " + Qt.formatTime(root.lastLoadTime, "hh:mm")
                        color: ThemeState.subTextColor
                        font.pixelSize: 10
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
