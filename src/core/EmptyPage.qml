import QtQuick
import QtQuick.Controls
import Vandu

// A page with nothing on it yet.
VPage {
    header: ToolBar {
        FlatToolButton { text: "‹"; font.pixelSize: 24; onClicked: Navigator.back() }
    }
}
