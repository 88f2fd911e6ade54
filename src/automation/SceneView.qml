import QtQuick
import QtQuick.Controls
import Vandu

// A device's job list ("定时任务"): the rows of the scene controller in the order of its jobs, under
// a pull-to-refresh frame; the add icon of the title bar and the round button open the add screen
// of the same device kind. While there are no rows, one card says why: a spinner while loading
// (a tap asks again), "无数据" (a tap opens the add screen), or the error text.
VPage {
    id: page

    readonly property SceneController scene: controller as SceneController
    readonly property string addRoute: scene ? scene.routeBase + "/scene/add" : ""

    function add() {
        Navigator.open(page.addRoute, page.argument)
    }

    // Confirm, then delete (deleteJob).
    function deleteJob(jobId) {
        confirmComponent.createObject(page, {
            title: qsTr("删除"), confirmText: qsTr("删除"),
            handler: function (sheet) { sheet.close(); page.scene.deleteScene(jobId) }
        })
    }

    title: qsTr("定时任务")
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader {
        title: page.title
        FlatToolButton {
            objectName: "sceneAddAction"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: "+"
            font.pixelSize: 24
            Accessible.name: qsTr("添加定时任务")
            onClicked: page.add()
        }
    }

    Component { id: confirmComponent; MyShowConfirm { objectName: "sceneDeleteConfirm" } }

    RefreshList {
        id: list
        objectName: "sceneList"
        anchors.fill: parent
        model: page.scene ? page.scene.jobs : null
        spacing: 8
        onRefreshRequested: page.scene.getDataList(true)

        Connections {
            target: page.scene ? page.scene.refreshController : null
            function onRefreshFinished(success) { list.finishRefresh(success, false) }
        }

        // The list's header and its rows read the page: a ListView header cannot be a bound
        // component in Qt 6.4, and the rows read the model's roles by name (see docs/architecture.md).
        // qmllint disable unqualified
        header: Item {
            width: list.width
            height: page.scene && page.scene.listStatus !== SceneController.Content ? 200 : 8
            EmptyWidget {
                objectName: "sceneListStatus"
                anchors.fill: parent
                visible: page.scene && page.scene.listStatus !== SceneController.Content
                text: !page.scene ? ""
                      : page.scene.listStatus === SceneController.Empty ? qsTr("无数据") : page.scene.listMessage
                control: page.scene && page.scene.listStatus === SceneController.Loading ? spinner : null
                tapHandler: function () {
                    if (page.scene.listStatus === SceneController.Loading)
                        page.scene.getDataList(true)
                    else if (page.scene.listStatus === SceneController.Empty)
                        page.add()
                }
            }
            Component {
                id: spinner
                BusyIndicator { running: true; width: 36; height: 36; palette.dark: "grey" }
            }
        }

        delegate: SceneJobRow {
            width: list.width
            onSwitched: on => page.scene.cancelScene(jobId, on)
            onDeleteRequested: page.deleteJob(jobId)
        }
        // qmllint enable unqualified
    }

    RoundButton {
        objectName: "sceneAddButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 40
        height: 40
        text: "+"
        font.pixelSize: 22
        palette.button: ThemeState.primaryColor
        palette.buttonText: "white"
        background: Rectangle { radius: 20; color: ThemeState.primaryColor }
        contentItem: Label {
            text: "+"
            color: "white"
            font.pixelSize: 22
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: page.add()
    }
}
