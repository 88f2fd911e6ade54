import QtQuick
import QtQuick.Controls

// An honest empty tab page until its screen exists.
Item {
    property string title
    Label {
        anchors.centerIn: parent
        text: parent.title
        opacity: 0.5
        font.pixelSize: 20
    }
}
