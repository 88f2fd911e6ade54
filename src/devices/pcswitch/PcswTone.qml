pragma Singleton
import QtQuick
import Vandu

// The accent colours of the PC switch screens, by the tone names the controller's rules answer
// ("green", "orange", "red", "cyan", "grey", "primary").
QtObject {
    readonly property color red: "#FF5252"
    readonly property color orange: "#FF9100"
    readonly property color green: "#43A047"
    readonly property color cyan: ThemeState.isDark ? "#18FFFF" : "#00ACC1"
    readonly property color grey: "#9E9E9E"
    readonly property color deepOrange: "#FF5722"

    function of(tone) {
        switch (tone) {
        case "red": return red
        case "orange": return orange
        case "green": return green
        case "cyan": return cyan
        case "primary": return ThemeState.primaryColor
        default: return grey
        }
    }
}
