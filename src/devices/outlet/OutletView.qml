import QtQuick
import Vandu

// "/sensor/outlet": the outlet's screen, green while it is online and on.
RelayView {
    objectName: "outletView"
}
