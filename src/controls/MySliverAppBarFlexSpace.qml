import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The collapsing title bar of a scrolling screen: 100 high when the content is at its top,
// shrinking with the scroll to 56. The large title sits in the expanded part and scrolls away;
// the bar's own title fades in over 500 ms once the bar is collapsed.
//
//   MySliverAppBarFlexSpace { id: bar; title: qsTr("设置"); flickable: list }
//   ListView { id: list; anchors.top: bar.bottom; … }
// A back button is shown when there is a screen to go back to (showBack, default: Navigator
// depth above 1); actions is an optional Component at the right of the bar.
Rectangle {
    id: root

    property string title: ""
    property Flickable flickable: null
    property real expandedHeight: 100
    property real collapsedHeight: 56
    property bool showBack: Navigator.depth > 1
    property Component actions: null

    readonly property real scrolled: flickable ? Math.max(0, flickable.contentY - flickable.originY + flickable.topMargin) : 0
    readonly property bool collapsed: height <= collapsedHeight + 0.5

    signal backClicked()

    implicitWidth: parent ? parent.width : 360
    height: Math.max(collapsedHeight, expandedHeight - scrolled)
    color: ThemeState.backgroundColor
    z: 10

    // The bar row, always at the top.
    RowLayout {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.collapsedHeight
        spacing: 0

        FlatToolButton {
            objectName: "appBarBack"
            visible: root.showBack
            text: "‹"
            font.pixelSize: 28
            Layout.leftMargin: 4
            onClicked: {
                root.backClicked()
                Navigator.back()
            }
        }
        Label {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            Layout.leftMargin: root.showBack ? 0 : 16
            text: root.title
            font.pixelSize: 18
            font.bold: true
            color: ThemeState.textColor
            elide: Text.ElideRight
            opacity: root.collapsed ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 500 } }
        }
        Loader {
            Layout.rightMargin: 8
            active: root.actions !== null
            sourceComponent: root.actions
        }
    }

    // The large title of the expanded bar.
    Label {
        objectName: "appBarLargeTitle"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        text: root.title
        font.pixelSize: 26
        font.bold: true
        color: ThemeState.textColor
        opacity: Math.max(0, Math.min(1, (root.height - root.collapsedHeight) / (root.expandedHeight - root.collapsedHeight)))
        visible: opacity > 0
    }
}
