import QtQuick
import Vandu

// "/sensor/outlet/setting": for the user's own outlet the job list, HomeKit and the product page,
// then the settings block; a shared outlet shows only the shared-device block.
DeviceKindSettingView {
    objectName: "outletSettingView"
    sceneRoute: "/sensor/outlet/scene"
    homekitRow: true
    productPage: "outletProduct"
    kindRowsWhenShared: false
}
