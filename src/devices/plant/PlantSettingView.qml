import QtQuick
import Vandu

// "/sensor/plant/setting": the product page, then the settings block or, for a plant sensor shared
// to the user, the shared-device block.
DeviceKindSettingView {
    objectName: "plantSettingView"
    productPage: "plantProduct"
    kindRowsWhenShared: true
}
