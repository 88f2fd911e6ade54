import QtQuick
import Vandu

// The wall switch's block on its home card; a tap on its power button sends {"c": "SW", "s": 2 or 1}.
RelayHomeBlock {
    id: block
    objectName: "switchHomeBlock"
    switcher: SwitchController {
        device: block.device
    }
}
