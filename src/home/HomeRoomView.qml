import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// One room tab of the home screen: a page inside a pull-to-refresh frame (pulling down reloads
// the list from the cloud) holding the network banner, then the sign-in card while nobody is
// signed in, the devices of the room as a grid, or the empty view.
//
// The grid is laid out in rows of `columns` cards (window width ÷ 185), 5 pixels between cells in
// both directions, cells 1.64 times as wide as high. Rows are built as they scroll into view.
Item {
    id: room

    property HomeController controller: null
    property UserController user: null
    // {"text", "key"} of this room's tab.
    property var tab: ({ text: "", key: "roomtab_0_" })
    // Whether the page is on view (or next to it). Its content is built when it first is, so that
    // the start builds only the room shown.
    property bool shown: true
    property bool _wasShown: false
    // Set a moment after the home's first frame: the page then also prepares the rows just out of
    // view.
    property bool warm: true
    onShownChanged: if (shown) _wasShown = true
    Component.onCompleted: if (shown) _wasShown = true

    readonly property bool signedIn: user !== null && user.signedIn
    readonly property bool allDevicesTab: tab.key === "roomtab_0_"
    readonly property int columns: HomeLayout.columnsFor(width)
    // The devices of the room in rows of `columns`: a rename redraws the one row it is in.
    readonly property RoomDevicesModel devices: RoomDevicesModel {
        source: room.controller ? room.controller.deviceList : null
        tabKey: room.tab.key
        columns: room.columns
    }
    readonly property int _deviceCount: devices.deviceCount
    readonly property real sideMargin: 10
    readonly property real cellSpacing: 5
    readonly property real cellWidth: (width - 2 * sideMargin - (columns - 1) * cellSpacing) / columns
    readonly property real cellHeight: cellWidth / 1.64
    // Rows are made once the page has its width, so that they are not made twice.
    readonly property bool rowsShown: signedIn && _wasShown && width > 0
    // The rows the page shows (tests and the empty-room notice read it).
    readonly property int rowCount: rowsShown ? Math.ceil(_deviceCount / columns) : 0

    // The page's frame and content are made when the page is first shown: a room page that is
    // not on view costs one empty item.
    Loader {
        id: content
        objectName: "roomContent"
        anchors.fill: parent
        active: room._wasShown
        // Qt 6.4's Loader gives a loaded component a context of its own, so this cannot be a
        // bound component; the ids it reads are this file's own.
        // qmllint disable unqualified
        sourceComponent: Component {
            RefreshList {
                id: list
                objectName: "roomList"
                anchors.fill: parent
                spacing: room.cellSpacing
                // Only the rows in view are made for the first frame; the rows above and below
                // (the view's usual 320-pixel margin) follow once the home is warm.
                listView.cacheBuffer: room.warm ? 320 : 0
                model: room.rowsShown ? room.devices : null
                onRefreshRequested: if (room.controller) room.controller.getDataList(true)

                header: Column {
                    width: list.width
                    spacing: 0

                    HomeNetworkBanner {
                        objectName: "networkBanner"
                        width: parent.width - 2 * room.sideMargin
                        x: room.sideMargin
                    }

                    HomeBrokerBanner {
                        objectName: "brokerBanner"
                        width: parent.width - 2 * room.sideMargin
                        x: room.sideMargin
                        controller: room.controller
                        signedIn: room.signedIn
                    }

                    Item {
                        visible: !room.signedIn
                        width: parent.width
                        height: visible ? 200 + 80 : 0
                        HomeSignInCard {
                            objectName: "signInCard"
                            y: 200
                            x: room.sideMargin
                            width: parent.width - 2 * room.sideMargin
                            height: 80
                        }
                    }

                    HomeEmptyView {
                        objectName: room.allDevicesTab ? "bindDeviceView" : "emptyRoomView"
                        visible: room.signedIn && room._deviceCount === 0
                        allDevices: room.allDevicesTab
                        x: room.sideMargin
                        width: parent.width - 2 * room.sideMargin
                        height: visible ? implicitHeight : 0
                    }

                    Item { width: 1; height: room.cellSpacing }
                }

                delegate: Item {
                    id: row
                    required property var devices
                    width: list.width
                    height: room.cellHeight
                    Repeater {
                        model: room.columns
                        delegate: HomeDeviceCard {
                            required property int index
                            // Not `visible`: that reads false until the row is in the shown tree,
                            // which would make the card's block twice.
                            readonly property bool holdsDevice: index < row.devices.length
                            objectName: "deviceCard"
                            x: room.sideMargin + index * (room.cellWidth + room.cellSpacing)
                            width: room.cellWidth
                            height: room.cellHeight
                            visible: holdsDevice
                            device: holdsDevice ? row.devices[index] : undefined
                            controller: room.controller
                            windowWidth: room.width
                        }
                    }
                }

                Connections {
                    target: room.controller ? room.controller.refreshController : null
                    function onRefreshFinished(success) { list.finishRefresh(success) }
                }
            }
        }
        // qmllint enable unqualified
    }
}
