import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Vandu

// A picture drawn by ImageUtils: an icon name ("net." file-server icons, "http…" pictures,
// built-in assets), size by size logical pixels, filling its square. While a network picture
// loads a placeholder is shown (when `placeholder` is true); a picture that fails to load shows a
// red error icon.
Item {
    id: root

    property string name: ""
    // A ready source instead of an icon name (for example ImageUtils.roundSource(...)).
    property string source: ""
    property bool placeholder: true
    property real size: 20

    readonly property int status: picture.status

    implicitWidth: size
    implicitHeight: size

    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        // Read again when the theme changes: built-in device icons have a dark variant. The theme is
        // read in the condition, where the compiled binding keeps it (an unused comma operand is dropped).
        source: root.source !== "" ? root.source
                : (root.name !== "" && ThemeState.isDark !== undefined ? ImageUtils.iconSource(root.name) : "")
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
    }

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        visible: root.placeholder && picture.status === Image.Loading
        radius: width / 8
        color: ThemeState.chipColor
    }

    IconImage {
        objectName: "errorIcon"
        anchors.centerIn: parent
        visible: picture.status === Image.Error
        width: Math.min(root.size, 24)
        height: width
        // Read only when it is shown: every icon on screen would otherwise load and tint it.
        source: picture.status === Image.Error ? "qrc:/Vandu/assets/images/error.svg" : ""
        color: "#FF5252"
    }
}
