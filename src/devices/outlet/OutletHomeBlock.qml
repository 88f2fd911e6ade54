import QtQuick
import Vandu

// The outlet's block on its home card; a tap on its power button sends {"c": "SW", "on": 1 or 0}.
RelayHomeBlock {
    id: block
    objectName: "outletHomeBlock"
    switcher: OutletController {
        device: block.device
    }
}
