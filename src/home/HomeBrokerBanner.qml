import QtQuick
import QtQuick.Controls
import Vandu

// The broker-session notice at the top of every room page: while a user is signed in and the
// session to the broker is down (reconnecting, state 0, or ended, state -1), the cards' states are
// not live, and the user is told so. It waits a moment before showing, so that the ordinary
// connect at start and after a rebind does not flash it, and goes as soon as the session is back.
// The network banner stands for the state -2 (no network at all) and provisioning's -3 is not
// a fault.
TipsBar {
    id: banner

    property HomeController controller: null
    property bool signedIn: false
    // How long the session must be down before the notice shows.
    property int delay: 2000

    readonly property int connectState: controller ? controller.mqtt.mqttConnectState : 1
    readonly property bool down: signedIn && (connectState === 0 || connectState === -1)
    property bool _late: false

    onDownChanged: {
        _late = false
        if (down)
            lateTimer.restart()
        else
            lateTimer.stop()
    }
    Component.onCompleted: if (down) lateTimer.restart()
    Timer {
        id: lateTimer
        interval: banner.delay
        onTriggered: banner._late = banner.down
    }

    visible: down && _late
    height: visible ? implicitHeight : 0
    icon: "qrc:/Vandu/assets/images/info.svg"
    text: qsTr("正在连接服务器")
    color: "#607D8B"
}
