import QtQuick
import QtQuick.Controls
import Vandu

// The empty state of a list: a block of the given height with, centred, a card half as wide and
// 100 high holding a grey text (16 pt) or a given control (a spinner while loading). A tap runs
// tapHandler and emits clicked — list screens retry with it.
Item {
    id: root

    property string text: ""
    property Component control: null
    // function ()
    property var tapHandler: null

    signal clicked()

    implicitWidth: parent ? parent.width : 300
    implicitHeight: 200

    Rectangle {
        objectName: "emptyCard"
        anchors.centerIn: parent
        width: root.width / 2
        height: 100
        radius: 10
        color: ThemeState.cardColor

        Label {
            objectName: "emptyText"
            anchors.fill: parent
            anchors.margins: 8
            visible: root.control === null
            text: root.text
            color: ThemeState.subTextColor
            font.pointSize: 16
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Loader {
            anchors.centerIn: parent
            sourceComponent: root.control
        }
        TapHandler {
            onTapped: {
                root.clicked()
                if (typeof root.tapHandler === "function")
                    root.tapHandler.call(root)
            }
        }
    }
}
