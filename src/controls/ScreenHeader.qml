import QtQuick
import QtQuick.Controls
import Vandu

// The title bar of a plain screen: a back button at the left and the title in the middle, on the
// screen's background. Its height is its own (56), not the style's tool bar height, which is lower
// than the back button and cut its top and bottom.
ToolBar {
    id: bar

    property string title: ""

    implicitHeight: 56
    background: Rectangle { color: ThemeState.backgroundColor }

    FlatToolButton {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: "‹"
        font.pixelSize: 24
        Accessible.name: qsTr("返回")
        onClicked: Navigator.back()
    }
    Label {
        objectName: "headerTitle"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.width - 2 * (back.width + 12))
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: bar.title
        font.bold: true
        font.pixelSize: 17
        color: ThemeState.textColor
    }
}
