import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// One entry of the operation log: the operation's icon (restart, forced shutdown, power-on at mains
// return, otherwise the power symbol — the icons of the card's buttons), its text and, in grey,
// when it happened.
Item {
    id: row

    required property int index
    required property int s
    required property string sw
    required property string createTime

    readonly property string iconName: s === 3 ? "pcsw_restart" : s === 4 ? "pcsw_force" : s === 5 ? "pcsw_auto" : "pcsw_power"

    implicitHeight: 64
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        radius: 10
        color: ThemeState.cardColor

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            ToolButton {
                objectName: "logIcon"
                focusPolicy: Qt.NoFocus
                hoverEnabled: false
                display: AbstractButton.IconOnly
                icon.source: "qrc:/Vandu/assets/images/" + row.iconName + ".svg"
                icon.color: row.s === 4 ? PcswTone.red : ThemeState.primaryColor
                icon.width: 22
                icon.height: 22
                background: null
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "logTitle"
                    Layout.fillWidth: true
                    text: row.sw
                    color: ThemeState.textColor
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "logTime"
                    Layout.fillWidth: true
                    text: row.createTime
                    color: ThemeState.subTextColor
                    font.pixelSize: 12
                }
            }
        }
    }
}
