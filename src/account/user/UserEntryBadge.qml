import QtQuick
import QtQuick.Controls
import Vandu

// The red count at the end of a user page row; hidden for 0.
Rectangle {
    property int count: 0
    readonly property string text: HomeLayout.badgeText(count)

    visible: text !== ""
    height: 18
    width: Math.max(18, badgeText.implicitWidth + 10)
    radius: 9
    color: "#FA4444"
    Label {
        id: badgeText
        anchors.centerIn: parent
        text: parent.text
        color: "white"
        font.pixelSize: 11
        font.bold: true
    }
}
