import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// A dense list row: an optional leading icon (glyph or image url) or control, a one-line title
// with an optional "new" badge at its top right, an optional subtitle of up to ten lines, and at
// the right an optional text or control followed by a forward arrow when a tap or long-press
// handler is set (showArrow: false switches the arrow off). A tap and a long press run their
// handlers and emit clicked / pressAndHold. The row is a plain Item, so it sits directly in a
// Column or as a ListView delegate next to section headers.
Rectangle {
    id: root

    property string icon: ""
    property Component leading: null
    property string title: ""
    property bool isNew: false
    property string subtitle: ""
    property string trailingText: ""
    property Component trailing: null
    property bool showArrow: true
    // function ()
    property var tapHandler: null
    property var longPressHandler: null
    readonly property bool actionable: typeof tapHandler === "function" || typeof longPressHandler === "function"

    signal clicked()
    signal pressAndHold()

    implicitWidth: parent ? parent.width : 360
    implicitHeight: Math.max(48, content.implicitHeight + 16)
    color: tap.pressed && actionable ? Qt.darker(ThemeState.cardColor, ThemeState.isDark ? 0.8 : 1.06) : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 12

        Loader {
            objectName: "listLeading"
            active: root.leading !== null || root.icon !== ""
            visible: active
            sourceComponent: root.leading !== null ? root.leading
                             : (root.icon.indexOf(":") > 0 ? imageIcon : glyphIcon)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Item {
                Layout.fillWidth: true
                implicitHeight: titleLabel.implicitHeight
                Label {
                    id: titleLabel
                    objectName: "listTitle"
                    width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 2 : 0))
                    text: root.title
                    color: ThemeState.textColor
                    font.pixelSize: 15
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: badge
                    objectName: "listNewBadge"
                    visible: root.isNew
                    x: titleLabel.width + 2
                    y: -2
                    width: 8
                    height: 8
                    radius: 4
                    color: "#FA4444"
                }
            }
            Label {
                objectName: "listSubtitle"
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                color: ThemeState.subTextColor
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 10
                elide: Text.ElideRight
            }
        }

        Label {
            objectName: "listTrailingText"
            visible: root.trailingText !== "" && root.trailing === null
            text: root.trailingText
            color: ThemeState.subTextColor
            font.pixelSize: 13
            elide: Text.ElideRight
            Layout.maximumWidth: root.width * 0.45
        }
        Loader {
            objectName: "listTrailing"
            active: root.trailing !== null
            visible: active
            sourceComponent: root.trailing
        }
        Label {
            objectName: "listArrow"
            visible: root.actionable && root.showArrow
            text: "›"
            font.pixelSize: 22
            color: ThemeState.subTextColor
        }
    }

    // The icon is loaded by the Loader above, so not a bound component (Qt 6.4; see
    // docs/architecture.md).
    Component { id: glyphIcon; Label { text: root.icon; color: ThemeState.iconColor; font.pixelSize: 20 } } // qmllint disable unqualified
    Component { id: imageIcon; Image { source: root.icon; sourceSize.width: 24; sourceSize.height: 24 } } // qmllint disable unqualified

    TapHandler {
        id: tap
        onTapped: {
            root.clicked()
            if (typeof root.tapHandler === "function")
                root.tapHandler.call(root)
        }
        onLongPressed: {
            root.pressAndHold()
            if (typeof root.longPressHandler === "function")
                root.longPressHandler.call(root)
        }
    }
}
