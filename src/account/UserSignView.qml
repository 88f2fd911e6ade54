import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// Sign-in, sign-up and password recovery on one scrolling screen: the title collapses into the bar
// as the page scrolls, the application icon, then the form of the controller's mode. Each form
// keeps what was typed in it (the values live in the controller) while the others are shown.
VPage {
    id: root
    objectName: "userSignView"

    // The form shown first: "signin", "signup" or "recover" (from the route).
    property string mode: "signin"
    // The registered sign-in controller; the route hands it over.
    readonly property UserSignController sign: controller as UserSignController
    readonly property string shownMode: sign ? sign.mode : mode

    function currentBlock() {
        return shownMode === "signup" ? signUp : shownMode === "signin" ? signIn : recover
    }

    Component.onCompleted: {
        if (sign)
            sign.changeType(mode)
        // After the first layout, when the fields can take the focus.
        focusLater.start()
    }
    onShownModeChanged: currentBlock().focusPhone()

    Timer {
        id: focusLater
        interval: 0
        onTriggered: root.currentBlock().focusPhone()
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 4
            FlatToolButton {
                objectName: "signBack"
                text: "‹"
                font.pixelSize: 24
                focusPolicy: Qt.NoFocus
                onClicked: Navigator.back()
            }
            Label {
                objectName: "signBarTitle"
                Layout.fillWidth: true
                text: root.sign ? root.sign.title : ""
                font.bold: true
                font.pixelSize: 17
                elide: Text.ElideRight
                // Collapsing: the bar's title appears as the large title scrolls under the bar.
                opacity: Math.min(1, Math.max(0, flick.contentY / Math.max(1, bigTitle.height)))
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A tap outside the fields takes the keyboard focus away.
        MouseArea {
            objectName: "signBackground"
            width: flick.contentWidth
            height: flick.contentHeight
            // The page is a focus scope: the focus goes to this area, not back to the last field.
            onClicked: forceActiveFocus()
        }

        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: 8
            width: Math.min(flick.width - 48, 420)
            spacing: 16

            Label {
                id: bigTitle
                objectName: "signTitle"
                text: root.sign ? root.sign.title : ""
                font.pixelSize: 28
                font.bold: true
            }
            SignHeaderBlock {
                Layout.alignment: Qt.AlignHCenter
            }
            SignInBlock {
                id: signIn
                objectName: "signInBlock"
                Layout.fillWidth: true
                sign: root.sign
                visible: root.shownMode === "signin"
            }
            SignUpBlock {
                id: signUp
                objectName: "signUpBlock"
                Layout.fillWidth: true
                sign: root.sign
                visible: root.shownMode === "signup"
            }
            SignRecoverBlock {
                id: recover
                objectName: "recoverBlock"
                Layout.fillWidth: true
                sign: root.sign
                visible: root.shownMode !== "signin" && root.shownMode !== "signup"
            }
        }
    }
}
