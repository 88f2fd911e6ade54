import QtQuick
import QtQuick.Controls

// The application icon above the sign-in forms (the artwork carries its curved corners).
Item {
    implicitWidth: 100
    implicitHeight: 130

    Image {
        objectName: "signAppIcon"
        anchors.centerIn: parent
        width: 100
        height: 100
        source: "qrc:/Vandu/assets/images/macoslogo.png"
        sourceSize.width: 200
        sourceSize.height: 200
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
