import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Vandu

// The eye inside a password field: open while the password shows, struck through while dots show.
FlatToolButton {
    id: eye
    property bool hidden: true

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.NoFocus
    Accessible.name: hidden ? "show password" : "hide password"

    contentItem: Item {
        Shape {
            anchors.centerIn: parent
            width: 22
            height: 14
            ShapePath {
                strokeColor: ThemeState.subTextColor
                strokeWidth: 1.6
                fillColor: "transparent"
                startX: 0; startY: 7
                PathQuad { x: 22; y: 7; controlX: 11; controlY: -5 }
                PathQuad { x: 0; y: 7; controlX: 11; controlY: 19 }
            }
            ShapePath {
                strokeColor: ThemeState.subTextColor
                strokeWidth: 1.6
                fillColor: ThemeState.subTextColor
                PathAngleArc { centerX: 11; centerY: 7; radiusX: 3; radiusY: 3; startAngle: 0; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: eye.hidden ? ThemeState.subTextColor : "transparent"
                strokeWidth: 1.6
                startX: 2; startY: 14
                PathLine { x: 20; y: 0 }
            }
        }
    }
}
