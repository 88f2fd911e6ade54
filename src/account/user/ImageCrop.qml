pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The cropper over the profile screen: the picked picture in a square as wide as the screen on
// black, with a grid; dragged with the mouse or a finger, zoomed with the wheel or a pinch up to
// 2.5 times. "取消" drops the picture, "确认" uploads the square.
Rectangle {
    id: root

    property UserController user: UserController
    readonly property alias cropper: cropper

    color: "black"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Cropper {
                id: cropper
                objectName: "cropper"
                readonly property real side: Math.min(parent.width, parent.height)
                anchors.centerIn: parent
                width: side
                height: side
                image: root.user ? root.user.pickedImage : undefined // qmllint disable type
                clip: true

                // The grid: thirds of the square and its border.
                Repeater {
                    model: 2
                    Rectangle {
                        required property int index
                        x: cropper.width * (index + 1) / 3
                        width: 1
                        height: cropper.height
                        color: Qt.rgba(1, 1, 1, 0.6)
                    }
                }
                Repeater {
                    model: 2
                    Rectangle {
                        required property int index
                        y: cropper.height * (index + 1) / 3
                        height: 1
                        width: cropper.width
                        color: Qt.rgba(1, 1, 1, 0.6)
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: "white"
                    border.width: 2
                }

                DragHandler {
                    id: drag
                    target: null
                    property point last: Qt.point(0, 0)
                    onActiveChanged: last = Qt.point(0, 0)
                    onTranslationChanged: {
                        cropper.moveBy(translation.x - last.x, translation.y - last.y)
                        last = Qt.point(translation.x, translation.y)
                    }
                }
                WheelHandler {
                    target: null
                    onWheel: function (event) {
                        cropper.zoomBy(Math.pow(1.0015, event.angleDelta.y), point.position.x, point.position.y)
                    }
                }
                PinchHandler {
                    target: null
                    property real lastScale: 1
                    onActiveChanged: lastScale = 1
                    onActiveScaleChanged: {
                        cropper.zoomBy(activeScale / lastScale, centroid.position.x, centroid.position.y)
                        lastScale = activeScale
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 16
            Button {
                objectName: "cropCancel"
                Layout.fillWidth: true
                text: qsTr("取消")
                onClicked: if (root.user) root.user.cancelPick()
            }
            PrimaryButton {
                objectName: "cropConfirm"
                Layout.fillWidth: true
                text: qsTr("确认")
                onClicked: if (root.user) root.user.updateCropImage(cropper.crop())
            }
        }
    }
}
