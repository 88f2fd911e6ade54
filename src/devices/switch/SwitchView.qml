import QtQuick
import Vandu

// "/sensor/switch": the wall switch's screen, green whenever the relay is on.
RelayView {
    objectName: "switchView"
}
