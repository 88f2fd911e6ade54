import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The nickname sheet's body: the current nickname in a focused field and "提交". The sheet closes
// once the cloud has taken the new name; a refusal leaves it open.
Item {
    id: root

    property var sheet: null
    readonly property UserController user: UserController

    function submit() {
        if (root.user)
            root.user.userUpdate("nickname", field.text)
    }

    Connections {
        target: root.user
        function onNicknameSaved() { if (root.sheet) root.sheet.close() }
    }
    // The opening popup takes the focus for itself; the field takes it back once it is open.
    Connections {
        target: root.sheet
        function onOpened() { field.forceActiveFocus(); field.selectAll() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        TextField {
            id: field
            objectName: "nicknameField"
            Layout.fillWidth: true
            text: root.user ? root.user.userInfo.nickname : ""
            placeholderText: qsTr("设置昵称")
            maximumLength: 32
            focus: true
            Component.onCompleted: { forceActiveFocus(); selectAll() }
            onAccepted: root.submit()
        }
        PrimaryButton {
            objectName: "nicknameSubmit"
            Layout.fillWidth: true
            text: qsTr("提交")
            onClicked: root.submit()
        }
        Item { Layout.fillHeight: true }
    }
}
