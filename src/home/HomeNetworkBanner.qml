import QtQuick
import QtQuick.Controls
import Vandu

// The network banner at the top of every room page: an info icon and "网络不可用提示", shown only
// while the broker connection state is -2 (the platform reports no network and the session is
// not connected), the user is signed in and the device list is not empty (NetworkBanner).
TipsBar {
    id: banner

    visible: NetworkBanner.shown
    height: visible ? implicitHeight : 0
    icon: "qrc:/Vandu/assets/images/info.svg"
    text: qsTr("网络不可用提示")
    color: "#FF9800"
}
