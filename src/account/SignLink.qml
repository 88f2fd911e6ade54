import QtQuick
import QtQuick.Controls
import Vandu

// A tappable text of the sign-in forms (switch form, open a page).
Label {
    id: link
    signal clicked()

    color: ThemeState.primaryColor
    font.pixelSize: 14
    padding: 4

    TapHandler {
        onTapped: link.clicked()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
