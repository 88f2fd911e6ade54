import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// A notice bar: a card in the given colour with an optional leading icon, a text of up to ten
// lines cut with an ellipsis and, when a tapHandler is given, a trailing arrow; a tap runs it.
Rectangle {
    id: root

    property string text: ""
    property string icon: ""                // a glyph or an image url ("qrc:/…", "file:…")
    property color textColor: "white"
    // function ()
    property var tapHandler: null
    readonly property bool tappable: typeof tapHandler === "function"

    signal clicked()

    implicitWidth: 300
    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: ThemeState.primaryColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        Loader {
            objectName: "tipsIcon"
            visible: root.icon !== ""
            active: root.icon !== ""
            sourceComponent: root.icon.indexOf(":") > 0 ? imageIcon : glyphIcon
        }
        Label {
            objectName: "tipsText"
            Layout.fillWidth: true
            text: root.text
            color: root.textColor
            wrapMode: Text.Wrap
            maximumLineCount: 10
            elide: Text.ElideRight
        }
        Label {
            objectName: "tipsArrow"
            visible: root.tappable
            text: "›"
            font.pixelSize: 20
            color: root.textColor
        }
    }

    // The icon is loaded by the Loader above, so not a bound component (Qt 6.4; see
    // docs/architecture.md).
    Component { id: glyphIcon; Label { text: root.icon; color: root.textColor; font.pixelSize: 16 } } // qmllint disable unqualified
    Component { id: imageIcon; Image { source: root.icon; sourceSize.width: 18; sourceSize.height: 18 } } // qmllint disable unqualified

    TapHandler {
        enabled: root.tappable
        onTapped: {
            root.clicked()
            root.tapHandler.call(root)
        }
    }
}
