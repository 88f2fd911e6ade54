import QtQuick
import QtQuick.Controls
import Vandu

// The leading icon of a user page row, in a fixed 24 x 24 square so that the titles line up: a
// glyph or a picture.
Item {
    property string glyph: ""
    property string picture: ""

    implicitWidth: 24
    implicitHeight: 24

    Label {
        anchors.centerIn: parent
        visible: parent.picture === ""
        text: parent.glyph
        color: ThemeState.iconColor
        font.pixelSize: 19
    }
    Image {
        anchors.fill: parent
        visible: parent.picture !== ""
        source: parent.picture
        sourceSize.width: 48
        sourceSize.height: 48
    }
}
