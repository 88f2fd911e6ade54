import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// The sign-in screen: the form of the route's mode, form switching that keeps what was typed, the
// focused phone field with its phone keyboard, the eye button and the agreement tick.
Item {
    id: host
    width: 414
    height: 800

    Component { id: viewComp; UserSignView { anchors.fill: parent } }

    TestCase {
        name: "UserSignView"
        when: windowShown

        function openView(route, mode) {
            Navigator.open(route)
            var ctl = Registry.find("UserSignController")
            verify(ctl !== null)
            var view = createTemporaryObject(viewComp, host, { controller: ctl, mode: mode })
            verify(view)
            waitForRendering(view)
            return { view: view, ctl: ctl }
        }

        function typeText(field, text) {
            mouseClick(field)
            tryVerify(function() { return field.activeFocus })
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function cleanup() {
            while (Navigator.depth > 1)
                Navigator.back()
        }

        function test_switching_forms_keeps_typed_values() {
            var s = openView("/user/signin", "signin")
            var ctl = s.ctl, view = s.view
            compare(ctl.mode, "signin")
            compare(findChild(view, "signTitle").text, ctl.title)
            verify(findChild(view, "signInBlock").visible)
            verify(!findChild(view, "signUpBlock").visible)

            // The phone field takes the focus on open, with the phone keyboard.
            var phone = findChild(view, "signInPhone")
            tryVerify(function() { return phone.activeFocus })
            verify(phone.inputMethodHints & Qt.ImhDialableCharactersOnly)

            typeText(phone, "13812345678")
            compare(ctl.signInForm.telphone, "13812345678")
            var password = findChild(view, "signInPassword")
            typeText(password, "pw1")
            compare(ctl.signInForm.password, "pw1")

            mouseClick(findChild(view, "toSignUpLink"))
            compare(ctl.mode, "signup")
            verify(findChild(view, "signUpBlock").visible)
            verify(!findChild(view, "signInBlock").visible)
            var upPhone = findChild(view, "signUpPhone")
            tryVerify(function() { return upPhone.activeFocus })
            compare(upPhone.text, "")
            typeText(upPhone, "13900000001")
            typeText(findChild(view, "signUpCode"), "1234567")
            // The code field takes at most six characters.
            compare(ctl.signUpForm.smsCode, "123456")

            // To recovery through the link row, then back to sign-in.
            mouseClick(findChild(findChild(view, "signUpBlock"), "termsRecoverLink"))
            compare(ctl.mode, "recover")
            verify(findChild(view, "recoverBlock").visible)
            typeText(findChild(view, "recoverPhone"), "13700000002")
            mouseClick(findChild(view, "recoverToSignInLink"))
            compare(ctl.mode, "signin")

            compare(phone.text, "13812345678")
            compare(password.text, "pw1")
            compare(upPhone.text, "13900000001")
            compare(findChild(view, "recoverPhone").text, "13700000002")
            compare(ctl.signUpForm.telphone, "13900000001")
            compare(ctl.recoverForm.telphone, "13700000002")
        }

        function test_eye_button_shows_and_hides_passwords() {
            var s = openView("/user/signin", "signin")
            var password = findChild(s.view, "signInPassword")
            compare(password.echoMode, TextInput.Password)
            var eye = findChild(s.view, "signInPasswordEye")
            verify(eye)
            mouseClick(eye)
            compare(s.ctl.passwordHidden, false)
            compare(password.echoMode, TextInput.Normal)
            // One setting for all three forms.
            s.ctl.changeType("signup")
            compare(findChild(s.view, "signUpPassword").echoMode, TextInput.Normal)
            mouseClick(findChild(s.view, "signUpPasswordEye"))
            compare(s.ctl.passwordHidden, true)
            compare(findChild(s.view, "signUpPassword").echoMode, TextInput.Password)
        }

        function test_agreement_tick_and_route_mode() {
            var s = openView("/user/signup", "signup")
            compare(s.ctl.mode, "signup")
            compare(s.ctl.agreed, false)
            var block = findChild(s.view, "signUpBlock")
            verify(block.visible)
            mouseClick(findChild(block, "agreeTick"))
            compare(s.ctl.agreed, true)
            mouseClick(findChild(block, "agreeTick"))
            compare(s.ctl.agreed, false)
            // The SMS button inside the sign-up phone field shows the controller's text.
            compare(findChild(s.view, "signUpPhoneSms").text, s.ctl.smsButtonText)
            // Sign-in's link row offers no agreement.
            s.ctl.changeType("signin")
            verify(!findChild(findChild(s.view, "signInBlock"), "agreeTick").visible)
        }

        function test_recover_route_shows_recovery() {
            var s = openView("/user/recover", "recover")
            compare(s.ctl.mode, "recover")
            verify(findChild(s.view, "recoverBlock").visible)
            verify(!findChild(s.view, "signInBlock").visible)
            compare(findChild(s.view, "signTitle").text, s.ctl.title)
        }

        function test_tap_outside_fields_moves_focus_away() {
            var s = openView("/user/signin", "signin")
            var phone = findChild(s.view, "signInPhone")
            tryVerify(function() { return phone.activeFocus })
            var background = findChild(s.view, "signBackground")
            mouseClick(background, 5, 200)
            tryVerify(function() { return !phone.activeFocus })
        }
    }
}
