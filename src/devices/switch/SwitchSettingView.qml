import QtQuick
import Vandu

// "/sensor/switch/setting": the job list and HomeKit for own and shared switches alike (no product
// page), then the settings block or, for a shared switch, the shared-device block.
DeviceKindSettingView {
    objectName: "switchSettingView"
    sceneRoute: "/sensor/switch/scene"
    homekitRow: true
    kindRowsWhenShared: true
}
