import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// One job of the list (_noticeRow): its name over its description, and at the right "已执行" for a
// job that will not run again or an on/off switch. A tap or a long press asks to delete it.
Item {
    id: row

    required property var jobId
    required property string name
    required property string description
    required property bool executed
    required property bool on

    signal switched(bool on)
    signal deleteRequested()

    objectName: "sceneRow_" + jobId
    implicitHeight: card.implicitHeight

    Rectangle {
        id: card
        x: 10
        width: row.width - 20
        implicitHeight: Math.max(64, content.implicitHeight + 20)
        radius: 10
        color: tap.pressed ? Qt.darker(ThemeState.cardColor, ThemeState.isDark ? 0.8 : 1.06) : ThemeState.cardColor

        MouseArea {
            id: tap
            anchors.fill: parent
            onClicked: row.deleteRequested()
            onPressAndHold: row.deleteRequested()
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "sceneRowName"
                    Layout.fillWidth: true
                    text: row.name
                    color: ThemeState.textColor
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "sceneRowDescription"
                    Layout.fillWidth: true
                    text: row.description
                    color: ThemeState.subTextColor
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            Label {
                objectName: "sceneRowExecuted"
                visible: row.executed
                text: qsTr("已执行")
                color: ThemeState.subTextColor
                font.pixelSize: 13
            }
            // The on/off switch, 50 by 25: it shows the job's state; a tap asks for the other one.
            Rectangle {
                id: toggle
                objectName: "sceneRowSwitch"
                visible: !row.executed
                implicitWidth: 50
                implicitHeight: 25
                radius: 12.5
                color: row.on ? ThemeState.primaryColor : ThemeState.chipColor
                Behavior on color { ColorAnimation { duration: 200 } }
                Accessible.role: Accessible.CheckBox
                Accessible.checked: row.on
                Rectangle {
                    width: 21
                    height: 21
                    radius: 10.5
                    y: 2
                    x: row.on ? parent.width - width - 2 : 2
                    color: "white"
                    Behavior on x { NumberAnimation { duration: 200 } }
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: row.switched(!row.on)
                }
            }
        }
    }
}
