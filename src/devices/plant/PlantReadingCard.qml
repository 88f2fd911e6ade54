import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Vandu

// One reading of the plant sensor: its icon, the title, the word that rates it (in the colour of
// its band) and the value at the right end. A reading the sensor did not send shows "--" and the
// "no data" text in grey.
Rectangle {
    id: card

    // An entry of PlantModel.cards(): reading, title and word (translation keys), value, tone colours, available.
    required property var entry

    readonly property var icons: ["plant_light", "plant_moisture", "plant_fertility", "plant_soil_temp",
                                  "plant_air_temp", "plant_battery"]
    readonly property color toneColor: ThemeState.isDark ? entry.darkColor : entry.lightColor

    implicitHeight: 76
    radius: 10
    color: ThemeState.cardColor

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Qt.rgba(card.toneColor.r, card.toneColor.g, card.toneColor.b, 0.15)
            IconImage {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: "qrc:/Vandu/assets/images/devices/" + card.icons[card.entry.reading] + ".svg"
                color: card.toneColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "readingTitle"
                Layout.fillWidth: true
                text: qsTr(card.entry.title)
                font.pixelSize: 15
                color: ThemeState.textColor
                elide: Text.ElideRight
            }
            Label {
                objectName: "readingWord"
                Layout.fillWidth: true
                text: qsTr(card.entry.word)
                font.pixelSize: 13
                font.bold: card.entry.available
                color: card.toneColor
                elide: Text.ElideRight
            }
        }

        Label {
            objectName: "readingValue"
            text: card.entry.value
            font.pixelSize: 30
            color: card.entry.available ? ThemeState.textColor : ThemeState.subTextColor
        }
    }
}
