import QtQuick
import QtQuick.Controls
import Vandu

// The developer page ("/user/profile/develop"): the account's broker credentials, masked until
// the user asks to see them; "复制" copies the full value.
VPage {
    id: root
    objectName: "userDevelopView"

    readonly property UserController user: UserController
    property bool keyShown: false
    property bool secretShown: false

    background: Rectangle { color: ThemeState.backgroundColor }

    MySliverAppBarFlexSpace {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("开发")
        flickable: body
    }

    component CredentialRow: MyList {
        id: row
        property string which: ""
        property bool shown: false
        signal toggled()
        // The row reads the page's user, and its trailing actions are loaded by a Loader, so this
        // is not a bound component (Qt 6.4; see docs/architecture.md).
        // qmllint disable unqualified
        // The value is read again when the session changes.
        subtitle: root.user && root.user.userInfo.uid >= 0
                  ? (shown ? root.user.credential(which) : root.user.maskedCredential(which)) : ""
        trailing: Component {
            Row {
                spacing: 4
                // A credential short enough to have nothing masked needs no "show".
                DevelopAction {
                    objectName: row.objectName + "Show"
                    visible: root.user ? root.user.credential(row.which) !== root.user.maskedCredential(row.which) : false
                    text: row.shown ? qsTr("隐藏") : qsTr("显示")
                    onTapped: row.toggled()
                }
                DevelopAction {
                    objectName: row.objectName + "Copy"
                    text: qsTr("复制")
                    onTapped: if (root.user) root.user.copyCredential(row.which)
                }
            }
        }
        // qmllint enable unqualified
    }

    component DevelopAction: Label {
        id: action
        signal tapped()
        padding: 8
        color: ThemeState.primaryColor
        font.pixelSize: 14
        TapHandler { onTapped: action.tapped() }
    }

    Flickable {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: card.height + 24
        clip: true
        MyCustomScrollBehavior { target: body }

        Rectangle {
            id: card
            x: 12
            y: 12
            width: body.width - 24
            height: rows.implicitHeight
            radius: 10
            color: ThemeState.cardColor
            Column {
                id: rows
                width: parent.width
                CredentialRow {
                    objectName: "developKey"
                    width: rows.width
                    title: "Key"
                    which: "key"
                    shown: root.keyShown
                    onToggled: root.keyShown = !root.keyShown
                }
                Rectangle { x: 16; width: rows.width - 32; height: 1; color: ThemeState.dividerColor }
                CredentialRow {
                    objectName: "developSecret"
                    width: rows.width
                    title: "Secret"
                    which: "secret"
                    shown: root.secretShown
                    onToggled: root.secretShown = !root.secretShown
                }
            }
        }
    }
}
