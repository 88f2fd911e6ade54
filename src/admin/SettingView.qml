import QtQuick
import QtQuick.Controls
import Vandu

// "/sensor/setting": the generic device settings screen, titled "设备设置", whose body is the
// common settings block. The route argument is the device record; the screen's parameters
// "custom" and "hardware" pass on to the block.
VPage {
    id: page

    property var custom
    property var hardware

    title: qsTr("设备设置")

    header: ScreenHeader {
        objectName: "screenHeader"
        title: page.title
    }

    background: Rectangle { color: ThemeState.backgroundColor }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: settings.implicitHeight + 32
        clip: true
        MyCustomScrollBehavior { target: scroll }

        SettingBlockView {
            id: settings
            objectName: "settingBlock"
            x: 16
            y: 16
            width: scroll.width - 32
            controller: page.controller as SensorSettingController
            routeId: page.routeId
            argument: page.argument
            custom: page.custom
            hardware: page.hardware
        }
    }
}
