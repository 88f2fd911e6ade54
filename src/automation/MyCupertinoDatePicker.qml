pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vandu

// The wheel date-time picker: one wheel per letter of columnFormat (y year, M month, d day,
// H hours, m minutes, s seconds), side by side, over a band that marks the selected row. The
// wheels snap to whole entries and stop at their ends; the mouse wheel and the arrow keys move the
// wheel under the pointer / with the focus. Every choice reports the date-time written
// "yyyy-MM-dd HH:mm" through dateTimeChanged.
Item {
    id: picker

    property alias initial: wheelState.initial
    property alias minYear: wheelState.minYear
    property alias maxYear: wheelState.maxYear
    property alias columnFormat: wheelState.columnFormat
    property alias unitLabels: wheelState.unitLabels
    property alias monthNames: wheelState.monthNames
    readonly property alias pickerState: wheelState
    property int rowHeight: 50

    signal dateTimeChanged(string text)

    implicitHeight: 250
    implicitWidth: 360

    MyCupertinoDatePickerState {
        id: wheelState
        onDateTimeChanged: text => picker.dateTimeChanged(text)
    }

    // The band of the selected row (selectionOverlay).
    Rectangle {
        objectName: "selectionOverlay"
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        width: parent.width - 16
        height: picker.rowHeight
        radius: 5
        color: Qt.rgba(Qt.darker(ThemeState.primaryColor, 1.4).r, Qt.darker(ThemeState.primaryColor, 1.4).g,
                       Qt.darker(ThemeState.primaryColor, 1.4).b, 0.28)
        border.color: Qt.rgba(0, 0, 0, 0.08)
    }

    Row {
        id: wheels
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8

        Repeater {
            model: wheelState.columns
            delegate: Tumbler {
                id: wheel

                required property string modelData
                required property int index

                objectName: "wheel_" + modelData
                width: wheels.width / Math.max(1, wheelState.columns.length)
                height: picker.height
                visibleItemCount: Math.max(1, Math.floor(picker.height / picker.rowHeight) | 1)
                wrap: false
                focus: index === 0
                activeFocusOnTab: true
                model: modelData === "day" ? wheelState.daysInMonth
                                           : (modelData === "year" ? wheelState.yeardi
                                                                   : wheelState.entryCount(modelData))
                // Set once the wheel stands at the chosen value: only moves after that are choices.
                property bool placed: false
                Component.onCompleted: {
                    currentIndex = wheelState.currentIndex(modelData)
                    placed = true
                }
                // A wheel that the user (or a keyboard or mouse-wheel step) moved reports its entry.
                onCurrentIndexChanged: if (placed && currentIndex >= 0 && currentIndex !== wheelState.currentIndex(modelData))
                                           wheelState.choose(modelData, currentIndex)
                onCountChanged: if (placed && currentIndex !== wheelState.currentIndex(modelData))
                                    currentIndex = wheelState.currentIndex(modelData)

                Connections {
                    target: wheelState
                    enabled: wheel.modelData === "day"
                    function onDayWheelMoved(index) { wheel.currentIndex = index }
                }

                function step(by) {
                    currentIndex = Math.max(0, Math.min(count - 1, currentIndex + by))
                }
                Keys.onUpPressed: step(-1)
                Keys.onDownPressed: step(1)
                // Only the mouse wheel: presses and drags go on to the wheel itself.
                MouseArea {
                    anchors.fill: parent
                    z: 1
                    acceptedButtons: Qt.NoButton
                    onWheel: event => {
                        wheel.forceActiveFocus()
                        wheel.step(event.angleDelta.y > 0 ? -1 : 1)
                    }
                }

                delegate: Label {
                    id: entry
                    required property int index
                    // Read here: Tumbler's attached members are only reachable from the delegate.
                    readonly property real shift: Tumbler.displacement
                    text: wheelState.entryText(wheel.modelData, index)
                    font.pixelSize: 20
                    color: ThemeState.textColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    // Entries away from the middle are drawn at half opacity and turned away, as on
                    // a cylinder.
                    opacity: Math.abs(shift) < 0.5 ? 1.0 : 0.5
                    transform: Scale {
                        origin.y: picker.rowHeight / 2
                        yScale: Math.max(0.4, Math.cos(Math.min(Math.PI / 2, Math.abs(entry.shift) * 0.45)))
                    }
                }
            }
        }
    }
}
