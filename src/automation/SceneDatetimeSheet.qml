import QtQuick
import QtQuick.Controls
import Vandu

// The date-time sheet of the add screen (showDatetime): the wheel picker in a sheet 300 high whose
// title bar holds "确定". The mode is the schedule kind: a specific time picks year, month, day,
// hour and minute; every other kind hour and minute. The year wheel offers this year and the
// next. Every wheel move becomes the picked time at once, also when the sheet is then dismissed.
MyShowModalBottomSheet {
    id: sheet

    property SceneController scene: null
    property int mode: 0
    property date startAt: new Date()
    readonly property int thisYear: scene ? scene.now().getFullYear() : new Date().getFullYear()

    objectName: "sceneDatetimeSheet"
    sheetHeight: 300
    titleBar: "submitButton"
    buttonHandler: function (s) { s.close() }

    // Loaded by the sheet's Loader, so not a bound component (Qt 6.4; see docs/architecture.md).
    // qmllint disable unqualified
    content: Component {
        MyCupertinoDatePicker {
            objectName: "scenePicker"
            initial: sheet.startAt
            minYear: sheet.thisYear
            maxYear: sheet.thisYear + 2
            columnFormat: sheet.mode === 1 ? "y-M-d H:m" : "H:m"
            unitLabels: ({ "day": qsTr("日"), "hours": qsTr("时"), "min": qsTr("分") })
            monthNames: ({ "1": qsTr("一月"), "2": qsTr("二月"), "3": qsTr("三月"), "4": qsTr("四月"),
                           "5": qsTr("五月"), "6": qsTr("六月"), "7": qsTr("七月"), "8": qsTr("八月"),
                           "9": qsTr("九月"), "10": qsTr("十月"), "11": qsTr("十一月"), "12": qsTr("十二月") })
            onDateTimeChanged: text => {
                sheet.scene.pickedTime = text
                sheet.scene.jobParse()
            }
        }
    }
    // qmllint enable unqualified
}
