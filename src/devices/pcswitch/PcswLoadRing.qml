import QtQuick
import QtQuick.Shapes
import Vandu

// A small ring filled to a load fraction, its colour by the load rule, the label in its centre.
Item {
    id: ring

    property real fraction: 0
    property string label: ""
    property real stroke: 1
    property color trackColor: ThemeState.dividerColor
    // Set to colour the ring otherwise than by the load rule.
    property color fillColorOverride: "transparent"
    readonly property color fillColor: fillColorOverride.a > 0 ? fillColorOverride : PcswTone.of(PcswHome.loadTone(fraction))

    implicitWidth: 22.5
    implicitHeight: 22.5

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: ring.trackColor
            strokeWidth: ring.stroke
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.width / 2 - ring.stroke; radiusY: ring.height / 2 - ring.stroke
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.fillColor
            strokeWidth: ring.stroke + 0.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.width / 2 - ring.stroke; radiusY: ring.height / 2 - ring.stroke
                startAngle: -90; sweepAngle: 360 * Math.max(0, Math.min(1, ring.fraction))
            }
        }
    }
    Text {
        anchors.centerIn: parent
        text: ring.label
        font.pixelSize: 8
        color: ThemeState.textColor
    }
}
