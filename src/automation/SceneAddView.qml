pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The add screen ("添加定时任务"): the description of the job being made (a tap opens the sheet of
// its schedule kind), the schedule kinds under "我想", the commands under "做什么", and "确认".
// Everything shown comes from the scene controller that the job list registered; the controller
// refuses a job without a time or a weekday and closes this screen when the service takes it.
VPage {
    id: page

    readonly property SceneController scene: controller as SceneController

    // The sheet of a schedule kind: weekdays first for the custom kind, the wheels otherwise.
    function openSheetOf(mode) {
        if (mode === 4)
            showWeekday()
        else
            showDatetime(mode)
    }
    function showDatetime(mode) {
        const start = page.scene.beginPicking(mode)
        openSheet = datetimeComponent.createObject(page, { scene: page.scene, mode: mode, startAt: start })
        return openSheet
    }
    function showWeekday() {
        openSheet = weekdayComponent.createObject(page, { scene: page.scene })
        return openSheet
    }

    // The sheet last opened (null once it is gone).
    property MyShowModalBottomSheet openSheet: null

    // A countdown (the first kind) starts at ten minutes, as its sheet does, rather than at the
    // time of day read as a duration.
    Component.onCompleted: if (page.scene && page.scene.wantIndex === 0) page.scene.beginPicking(0)

    title: qsTr("添加定时任务")
    background: Rectangle { color: ThemeState.backgroundColor }

    header: ScreenHeader {
        title: page.title
        FlatToolButton {
            objectName: "sceneSubmitAction"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: "✓"
            font.pixelSize: 20
            Accessible.name: qsTr("确认")
            onClicked: page.scene.addJob()
        }
    }

    Component { id: datetimeComponent; SceneDatetimeSheet {} }
    Component {
        id: weekdayComponent
        SceneWeekdaySheet { onConfirmed: page.showDatetime(4) }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        MyCustomScrollBehavior { target: scroll }

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: scroll.width - 24
            spacing: 10

            // The job being made.
            Rectangle {
                objectName: "sceneSummary"
                Layout.fillWidth: true
                implicitHeight: summary.implicitHeight + 24
                radius: 10
                color: ThemeState.cardColor
                ColumnLayout {
                    id: summary
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 4
                    Label {
                        objectName: "sceneDescription"
                        Layout.fillWidth: true
                        text: page.scene ? page.scene.jobDescription : ""
                        color: ThemeState.textColor
                        font.pixelSize: 16
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "sceneCronType"
                        text: page.scene ? page.scene.cronTypeLabel : ""
                        color: ThemeState.subTextColor
                        font.pixelSize: 13
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        page.scene.jobParse()
                        page.openSheetOf(page.scene.wantIndex)
                    }
                }
            }

            Label {
                text: qsTr("我想")
                font.bold: true
                font.pixelSize: 20
                color: ThemeState.textColor
                Layout.topMargin: 6
            }
            SceneChoiceCard {
                objectName: "sceneWantCard"
                Layout.fillWidth: true
                names: page.scene ? page.scene.wantNames : []
                subtitles: page.scene ? page.scene.cronTypeNames : []
                chosen: page.scene ? page.scene.wantIndex : -1
                onPicked: index => {
                    page.scene.wantIndex = index
                    page.scene.jobParse()
                    page.openSheetOf(index)
                }
            }

            Label {
                text: qsTr("做什么")
                font.bold: true
                font.pixelSize: 20
                color: ThemeState.textColor
                Layout.topMargin: 6
            }
            SceneChoiceCard {
                objectName: "sceneActionCard"
                Layout.fillWidth: true
                names: page.scene ? page.scene.actionNames : []
                chosen: page.scene ? page.scene.actionIndex : -1
                onPicked: index => {
                    page.scene.actionIndex = index
                    page.scene.jobParse()
                }
            }

            PrimaryButton {
                objectName: "sceneConfirm"
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.preferredHeight: 50
                text: qsTr("确认")
                onClicked: page.scene.addJob()
            }
        }
    }
}
