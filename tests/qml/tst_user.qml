import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// The user's page, the profile, the cropper and the account screens as a user meets them:
// signed out and signed in, each entry opening its screen, the nickname sheet's refusals, the
// sign-out confirmation, the cropper's mouse moves and wheel zoom, the developer page's masked
// credentials.
Item {
    id: host
    width: 414
    height: 800

    Component { id: userComp; UserView { anchors.fill: parent } }
    Component { id: profileComp; UserProfileView { anchors.fill: parent } }
    Component { id: developComp; UserDevelopView { anchors.fill: parent } }
    Component { id: passwordComp; UserAccountPasswordPhoneView { anchors.fill: parent } }

    TestCase {
        name: "User"
        when: windowShown

        property UserController user: UserController

        function signIn(nickname) {
            verify(user.updateUserInfo({ uid: 7, nickname: nickname, telphone: "13812345678", telCode: "+86",
                                         token: "t7", avatar: "",
                                         auth: { user: "u7", pass: "0123456789abcdefghijklmnopqrstuvwxyz" } }))
            verify(user.signedIn)
        }

        function init() {
            ToastLayer.hideToast()
        }
        function cleanup() {
            while (Navigator.depth > 1)
                Navigator.back()
            user.cancelPick()
            user.removeSignInInfo()
        }

        function test_signed_out_page_shows_settings_and_about_only() {
            var view = createTemporaryObject(userComp, host)
            waitForRendering(view)
            verify(!findChild(view, "userAccountCard").visible)
            verify(!findChild(view, "userFeedback").visible)
            verify(findChild(view, "userSettings").visible)
            verify(findChild(view, "userAbout").visible)
            compare(findChild(view, "userName").text, qsTr("登录"))
            compare(findChild(view, "userDeviceCount").text, qsTr("请登录"))
            mouseClick(findChild(view, "userHeader"))
            compare(Navigator.currentRoute, "/user/signin")
        }

        function test_signed_in_header() {
            signIn("")
            var view = createTemporaryObject(userComp, host)
            waitForRendering(view)
            verify(findChild(view, "userAccountCard").visible)
            verify(findChild(view, "userFeedback").visible)
            compare(findChild(view, "userName").text, qsTr("设置昵称"))
            compare(findChild(view, "userDeviceCount").text, HomeController.deviceCount + " " + qsTr("智能设备"))
            // No unread message: no badge.
            compare(HomeController.unreadCount, 0)
            verify(!findChild(view, "userMessagesBadge").visible)
            // The record changes, the header follows.
            signIn("Alice")
            compare(findChild(view, "userName").text, "Alice")
            mouseClick(findChild(view, "userHeader"))
            compare(Navigator.currentRoute, "/user/profile")
        }

        function test_entries_open_their_screens_data() {
            return [
                { tag: "messages", row: "userMessages", route: "/common/message" },
                { tag: "sharing", row: "userShares", route: "/common/device_share" },
                { tag: "rooms", row: "userRooms", route: "/home/room" },
                { tag: "feedback", row: "userFeedback", route: "/common/feedback" },
                { tag: "settings", row: "userSettings", route: "/common/settings" },
                { tag: "about", row: "userAbout", route: "/common/about" },
            ]
        }
        function test_entries_open_their_screens(data) {
            signIn("Alice")
            var view = createTemporaryObject(userComp, host)
            waitForRendering(view)
            var row = findChild(view, data.row)
            verify(row.visible)
            mouseClick(row)
            // A screen that is not there yet opens the not-found page.
            var known = Navigator.routeNames().indexOf(data.route) >= 0
            compare(Navigator.currentRoute, known ? data.route : "/common/404")
        }

        function test_profile_rows() {
            signIn("Alice")
            var view = createTemporaryObject(profileComp, host)
            waitForRendering(view)
            compare(findChild(findChild(view, "profileNickname"), "listTrailingText").text, "Alice")
            compare(findChild(findChild(view, "profilePhone"), "listTrailingText").text, "+86 138****5678")
            // No avatar yet: the camera button is there.
            verify(findChild(view, "profileCamera").visible)
            mouseClick(findChild(view, "profileSecurity"))
            compare(Navigator.currentRoute, "/user/account_security")
            Navigator.back()
            mouseClick(findChild(view, "profileDevelop"))
            compare(Navigator.currentRoute, "/user/profile/develop")
        }

        function test_pulling_the_profile_down_reloads_the_record() {
            signIn("Alice")
            var view = createTemporaryObject(profileComp, host)
            waitForRendering(view)
            var fetched = signalSpy.createObject(this, { target: user, signalName: "netDataFinished" })
            var body = findChild(view, "profileBody")
            // A short pull does nothing; a long one asks the cloud (which is not there: a failure).
            mouseDrag(body, body.width / 2, 40, 0, 30)
            wait(50)
            compare(fetched.count, 0)
            mousePress(body, body.width / 2, 40)
            for (var y = 60; y <= 400; y += 20)
                mouseMove(body, body.width / 2, y)
            mouseRelease(body, body.width / 2, 400)
            fetched.wait(15000)
            compare(fetched.count, 1)
            verify(fetched.signalArguments[0][0] !== 200)
        }

        function test_nickname_sheet_refusals_keep_it_open_data() {
            return [
                { tag: "unchanged", text: "Alice", toast: "无改变" },
                { tag: "three characters", text: "Ann", toast: "昵称太短，需要大于4个字符" },
            ]
        }
        function test_nickname_sheet_refusals_keep_it_open(data) {
            signIn("Alice")
            var view = createTemporaryObject(profileComp, host)
            waitForRendering(view)
            var sheet = view.openNicknameSheet()
            sheet.destroyOnClose = false
            tryCompare(sheet, "opened", true)
            compare(sheet.title, qsTr("昵称"))
            compare(sheet.height, 200)
            var field = findChild(sheet.contentItem, "nicknameField")
            compare(field.text, "Alice")
            tryVerify(function() { return field.activeFocus })
            field.text = data.text
            mouseClick(findChild(sheet.contentItem, "nicknameSubmit"))
            compare(ToastLayer.toastText, qsTr(data.toast))
            verify(sheet.visible)
            sheet.close()
        }

        function test_avatar_sheet_on_a_desktop_offers_the_files() {
            signIn("Alice")
            var view = createTemporaryObject(profileComp, host)
            waitForRendering(view)
            var sheet = view.openAvatarSheet()
            sheet.destroyOnClose = false
            tryCompare(sheet, "opened", true)
            compare(sheet.title, qsTr("选择头像"))
            compare(sheet.height, 300)
            verify(!findChild(sheet.contentItem, "avatarCamera").visible)
            var library = findChild(sheet.contentItem, "avatarLibrary")
            verify(library.visible)
            var picks = signalSpy.createObject(this, { target: user, signalName: "imagePickRequested" })
            mouseClick(library)
            compare(picks.count, 1)
            compare(picks.signalArguments[0][0], UserController.Library)
            // The picked file shows the cropper and closes the sheet.
            verify(user.takePickedFile(Qt.resolvedUrl("../data/account/landscape.png")))
            tryCompare(sheet, "visible", false)
            verify(findChild(view, "imageCrop").visible)
            mouseClick(findChild(view, "cropCancel"))
            verify(!user.cropping)
            verify(!findChild(view, "imageCrop").visible)
        }

        function test_cropper_moves_and_zooms_with_the_mouse() {
            signIn("Alice")
            var view = createTemporaryObject(profileComp, host)
            waitForRendering(view)
            verify(user.takePickedFile(Qt.resolvedUrl("../data/account/landscape.png")))
            var crop = findChild(view, "imageCrop")
            verify(crop.visible)
            var cropper = findChild(crop, "cropper")
            compare(cropper.width, host.width)
            compare(cropper.height, cropper.width)
            compare(cropper.zoom, 1)
            var before = cropper.crop()
            // Dragging the wide picture to the left shows its right part.
            mouseDrag(cropper, cropper.width / 2, cropper.height / 2, -120, 0)
            verify(cropper.crop().byteLength > 0)
            // Wheel up zooms in, never past 2.5.
            mouseWheel(cropper, cropper.width / 2, cropper.height / 2, 0, 120)
            verify(cropper.zoom > 1)
            for (var i = 0; i < 20; ++i)
                mouseWheel(cropper, 10, 10, 0, 120)
            compare(cropper.zoom, 2.5)
            for (var j = 0; j < 40; ++j)
                mouseWheel(cropper, 10, 10, 0, -120)
            compare(cropper.zoom, 1)
            verify(before.byteLength > 0)
        }

        function test_sign_out_asks_first() {
            signIn("Alice")
            Navigator.open("/user/profile")
            var view = createTemporaryObject(profileComp, host)
            waitForRendering(view)
            var confirm = view.openSignOutConfirm()
            confirm.destroyOnClose = false
            tryCompare(confirm, "opened", true)
            verify(user.signedIn)
            confirm.handler(confirm)
            verify(!user.signedIn)
            compare(Navigator.depth, 1)
        }

        function test_developer_page_hides_the_secret_until_asked() {
            signIn("Alice")
            var view = createTemporaryObject(developComp, host)
            waitForRendering(view)
            var secret = findChild(view, "developSecret")
            compare(findChild(secret, "listSubtitle").text, "0123456789****uvwxyz")
            compare(findChild(findChild(view, "developKey"), "listSubtitle").text, "u7")
            // Nothing of the short key is masked: no "show".
            verify(!findChild(findChild(view, "developKey"), "developKeyShow").visible)
            mouseClick(findChild(secret, "developSecretShow"))
            compare(findChild(secret, "listSubtitle").text, "0123456789abcdefghijklmnopqrstuvwxyz")
            mouseClick(findChild(secret, "developSecretShow"))
            compare(findChild(secret, "listSubtitle").text, "0123456789****uvwxyz")
            mouseClick(findChild(secret, "developSecretCopy"))
            compare(ToastLayer.toastText, qsTr("复制成功"))
        }

        function test_password_screen_steps() {
            signIn("Alice")
            Navigator.open("/user/account_security/phone")
            var security = Registry.find("UserAccountSecurityController")
            verify(security !== null)
            var view = createTemporaryObject(passwordComp, host, { controller: security })
            waitForRendering(view)
            verify(findChild(view, "smsStep").visible)
            verify(!findChild(view, "passwordForm").visible)
            compare(findChild(view, "smsNumber").text, "+86 138****5678")
            // "我已有验证码": the form, and nothing sent.
            mouseClick(findChild(view, "haveCode"))
            verify(findChild(view, "passwordForm").visible)
            verify(!findChild(view, "smsStep").visible)
            verify(!ToastLayer.toastVisible)
            var code = findChild(view, "smsCodeField")
            code.text = "123"
            compare(security.passwordForm.smsCode, "123")
            mouseClick(findChild(view, "changePassword"))
            compare(ToastLayer.toastText, qsTr("手机验证码错误"))
            // Back: the SMS step again next time.
            mouseClick(findChild(view, "passwordBack"))
            verify(!security.smsSent)
        }

        Component { id: signalSpy; SignalSpy {} }
    }
}
