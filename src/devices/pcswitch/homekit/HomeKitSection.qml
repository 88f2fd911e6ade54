import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// One explained section of the HomeKit screen: a bold heading, a paragraph and bold lines under it.
ColumnLayout {
    id: section

    property string heading: ""
    property string body: ""
    property var boldLines: []

    Layout.fillWidth: true
    spacing: 6

    Label {
        objectName: "sectionHeading"
        Layout.fillWidth: true
        text: section.heading
        font.bold: true
        font.pixelSize: 16
        color: ThemeState.textColor
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "sectionBody"
        Layout.fillWidth: true
        text: section.body
        color: ThemeState.textColor
        wrapMode: Text.Wrap
        lineHeight: 1.2
    }
    Repeater {
        model: section.boldLines
        delegate: Label {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            font.bold: true
            color: ThemeState.textColor
            wrapMode: Text.Wrap
        }
    }
}
