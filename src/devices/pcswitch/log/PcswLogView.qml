import QtQuick
import QtQuick.Controls
import Vandu

// "/sensor/pcsw/log" ("历史记录"): the card's operation log, newest first, under a frame that
// refreshes when pulled down and loads older entries when pulled up. The delete icon asks before
// the log is cleared. Without entries one card says why: a spinner while loading, "无数据", "请登录"
// (a tap opens sign-in) or the error text; a tap on the spinner or on "无数据" asks again.
VPage {
    id: page

    readonly property PCSWLogController log: controller as PCSWLogController

    function confirmClean() {
        return confirmComponent.createObject(page, {
            title: qsTr("确认删除"),
            handler: function (sheet) { page.log.cleanHistoryData(); sheet.close() }
        })
    }

    function statusTapped() {
        if (!page.log)
            return
        if (page.log.listStatus === PCSWLogController.Error && page.log.listMessage === "signIn")
            Navigator.open("/user/signin")
        else if (page.log.listStatus === PCSWLogController.Loading
                 || page.log.listStatus === PCSWLogController.Empty)
            page.log.getDataList("refresh", true)
    }

    title: qsTr("历史记录")
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader {
        title: page.title
        FlatToolButton {
            objectName: "logCleanAction"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "qrc:/Vandu/assets/images/pcsw_delete.svg"
            icon.color: ThemeState.iconColor
            Accessible.name: qsTr("确认删除")
            onClicked: page.confirmClean()
        }
    }

    Component { id: confirmComponent; MyShowConfirm { objectName: "logCleanConfirm" } }

    RefreshList {
        id: list
        objectName: "logList"
        anchors.fill: parent
        model: page.log ? page.log.logs : null
        enableLoadMore: true
        onRefreshRequested: page.log.getDataList("refresh", true)
        onLoadMoreRequested: page.log.getDataList("load", true)

        Connections {
            target: page.log ? page.log.refreshController : null
            function onRefreshFinished(success) { list.finishRefresh(success, false) }
        }
        Connections {
            target: page.log
            function onLoadFinished(success, noMore) { list.finishLoad(success, noMore) }
        }

        // The list's header cannot be a bound component in Qt 6.4 (see docs/architecture.md).
        // qmllint disable unqualified
        header: Item {
            width: list.width
            height: page.log && page.log.listStatus !== PCSWLogController.Content ? 200 : 8
            EmptyWidget {
                objectName: "logListStatus"
                anchors.fill: parent
                visible: page.log !== null && page.log.listStatus !== PCSWLogController.Content
                text: !page.log ? ""
                      : page.log.listStatus === PCSWLogController.Empty ? qsTr("无数据")
                      : page.log.listMessage === "signIn" ? qsTr("请登录") : page.log.listMessage
                control: page.log && page.log.listStatus === PCSWLogController.Loading ? spinner : null
                tapHandler: function () { page.statusTapped() }
            }
            Component {
                id: spinner
                BusyIndicator { running: true; width: 36; height: 36; palette.dark: "grey" }
            }
        }

        delegate: PcswLogRow {
            width: list.width
        }
        // qmllint enable unqualified
    }
}
