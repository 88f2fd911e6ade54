import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// One row of the telemetry panel and of the detail screen: a 40-pixel ring in the value's colour
// with the value (digital font) and unit inside, or the network symbol; the title with a warning
// badge; a thin bar filled to the fraction and the subtitle under it; a chevron when the row has
// a tap action. The colours follow the tone rules of PcswDetailModel.
Item {
    id: row

    property bool networkStyle: false
    property bool temperatureColouring: false
    property bool batteryColouring: false
    property bool warning: false
    property string title: ""
    property string subtitle: ""
    property string value: ""
    property real fraction: 0
    property string unit: ""
    property bool tappable: false
    // The ring can be tapped on its own (the history chart of its figure).
    property bool gaugeTappable: false

    signal tapped()
    signal gaugeTapped()

    readonly property string barTone: batteryColouring ? PcswHome.valueTone(value, fraction, false, true)
                                                       : PcswHome.barTone(fraction)
    readonly property string valueTone: PcswHome.valueTone(value, fraction, temperatureColouring, batteryColouring)

    implicitHeight: Math.max(64, body.implicitHeight + 20)
    activeFocusOnTab: tappable
    Accessible.role: Accessible.Button
    Accessible.name: title

    Keys.onReturnPressed: if (tappable) row.tapped()
    Keys.onSpacePressed: if (tappable) row.tapped()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: ThemeState.cardColor
        border.width: row.activeFocus ? 2 : 0
        border.color: ThemeState.primaryColor
    }

    // A tap on the gauge is the gauge's (the history chart), not the row's as well.
    TapHandler {
        enabled: row.tappable
        onTapped: eventPoint => {
            if (!row.gaugeTappable || !gauge.contains(gauge.mapFromItem(row, eventPoint.position)))
                row.tapped()
        }
    }

    RowLayout {
        id: body
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 12

        Item {
            id: gauge
            objectName: "gauge"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            PcswLoadRing {
                anchors.fill: parent
                stroke: 2.5
                fraction: row.networkStyle ? 1 : 1
                label: ""
                trackColor: "transparent"
                fillColorOverride: row.networkStyle ? ThemeState.primaryColor : PcswTone.of(row.valueTone)
            }
            Column {
                visible: !row.networkStyle
                anchors.centerIn: parent
                Text {
                    objectName: "value"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: row.value
                    font.family: ThemeState.digiFontFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: PcswTone.of(row.valueTone)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: row.unit
                    font.pixelSize: 8
                    color: PcswTone.grey
                    visible: row.unit !== ""
                }
            }
            IconImage {
                visible: row.networkStyle
                anchors.centerIn: parent
                width: 20; height: 20
                source: "qrc:/Vandu/assets/images/pcsw_network.svg"
                color: ThemeState.primaryColor
            }
            TapHandler { enabled: row.gaugeTappable; onTapped: row.gaugeTapped() }
        }

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Row {
                spacing: 4
                Label {
                    objectName: "title"
                    text: row.title
                    font.pixelSize: 16
                    color: ThemeState.textColor
                    elide: Text.ElideRight
                }
                Rectangle {
                    objectName: "warningBadge"
                    visible: row.warning
                    width: 7; height: 7; radius: 3.5
                    color: PcswTone.red
                }
            }
            Rectangle {
                visible: row.subtitle !== ""
                width: parent.width
                height: 3
                radius: 1.5
                color: ThemeState.dividerColor
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, row.fraction))
                    height: parent.height
                    radius: 1.5
                    color: PcswTone.of(row.barTone)
                }
            }
            Label {
                objectName: "subtitle"
                visible: row.subtitle !== ""
                width: parent.width
                text: row.subtitle
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: PcswTone.grey
            }
        }

        IconImage {
            visible: row.tappable
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            source: "qrc:/Vandu/assets/images/pcsw_chevron.svg"
            color: PcswTone.grey
        }
    }
}
