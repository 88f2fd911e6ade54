import QtQuick
import QtQuick.Controls
import Vandu

// A rounded on/off toggle with a text inside for each state ("已授权" / "未授权"), animated over
// 200 ms. It shows `value` as the screen gives it; a tap does not change it but reports the new
// value through toggled(value) and changeHandler(value) — the screen decides.
Item {
    id: root

    property bool value: false
    property string onText: ""
    property string offText: ""
    property color onColor: ThemeState.primaryColor
    property color offColor: ThemeState.chipColor
    // function (newValue)
    property var changeHandler: null

    signal toggled(bool value)

    implicitWidth: Math.max(onLabel.implicitWidth, offLabel.implicitWidth) + knob.width + 24
    implicitHeight: 28

    Rectangle {
        id: track
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.value ? root.onColor : root.offColor
        Behavior on color { ColorAnimation { duration: 200 } }

        Label {
            id: onLabel
            objectName: "switchOnText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 10
            text: root.onText
            color: "white"
            font.pixelSize: 12
            opacity: root.value ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        Label {
            id: offLabel
            objectName: "switchOffText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 10
            text: root.offText
            color: ThemeState.subTextColor
            font.pixelSize: 12
            opacity: root.value ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        Rectangle {
            id: knob
            width: track.height - 6
            height: width
            radius: width / 2
            y: 3
            x: root.value ? track.width - width - 3 : 3
            color: "white"
            Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        }
    }

    TapHandler {
        onTapped: {
            var next = !root.value
            root.toggled(next)
            if (typeof root.changeHandler === "function")
                root.changeHandler.call(root, next)
        }
    }
}
