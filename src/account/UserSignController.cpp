/*
 * Drives the three account forms of the sign-in screen. QML writes fields through setFormValue; a
 * submit runs the matching check, copies the client information into the form as "device" and
 * posts it. A successful sign-in or sign-up hands the answer body to the user session and then
 * replaces the route with the root. The SMS request shares one countdown between the sign-up and
 * recovery forms: it starts only when the cloud answers 200, and the single-shot timer re-arms
 * itself once per tick until the seconds reach zero. Every property setter emits its signal only
 * when the value actually changes.
 */
#include "account/UserSignController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RegexUtil.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/DeviceInfo.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QRegularExpression>

namespace {
// Form names and form member keys; the member keys are also the field names of the request bodies,
// since each form map is turned into the JSON body as it stands.
const QString kSignIn = QStringLiteral("signin");
const QString kSignUp = QStringLiteral("signup");
const QString kRecover = QStringLiteral("recover");
const QString kTelphone = QStringLiteral("telphone");
const QString kPassword = QStringLiteral("password");
const QString kNewPassword = QStringLiteral("newPassword");
const QString kSmsCode = QStringLiteral("smsCode");
const QString kDevice = QStringLiteral("device");
const QString kType = QStringLiteral("type");

// Shortest accepted password for sign-up and recovery, counted in QString units: "12345" is
// refused, "123456" passes.
constexpr int kPasswordMin = 6;

// Looks up the localized text of a message key and passes params along; here params carries only
// the countdown's "sec" value.
QString text(const QString &key, const QVariantMap &params = {})
{
    return LocaleState::tr(key, params);
}

// Fails a check with its message.
bool refuse(const char *key)
{
    Utils::toast(text(QString::fromUtf8(key)));
    return false;
}
} // namespace

// The button starts with its idle label, and each form starts with an empty "device" map until a
// submit fills it; the title stays empty until changeType is first called.
UserSignController::UserSignController(QObject *parent)
    : CommonController(parent)
    , m_smsButtonText(text(QStringLiteral("获取验证码")))
    , m_signInForm(initialSignInForm())
    , m_signUpForm(initialSignUpForm())
    , m_recoverForm(initialRecoverForm())
{
    // Single-shot with a one-second interval: each tick of _countdown re-arms the timer, so the
    // chain ends at the first tick that does not call start, and stopCountdown cancels a pending
    // shot.
    m_tick.setSingleShot(true);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &UserSignController::_countdown);
}

QVariantMap UserSignController::initialSignInForm()
{
    // Every form carries "device" from the start, so a submit only replaces its value.
    return {{kTelphone, QString()}, {kPassword, QString()}, {kDevice, QVariantMap()}};
}

QVariantMap UserSignController::initialSignUpForm()
{
    return {{kTelphone, QString()}, {kSmsCode, QString()}, {kPassword, QString()}, {kDevice, QVariantMap()}};
}

QVariantMap UserSignController::initialRecoverForm()
{
    return {{kTelphone, QString()}, {kSmsCode, QString()}, {kNewPassword, QString()}, {kDevice, QVariantMap()}};
}

// Like every setter below, it returns early on an equal value, so QML bindings see a change signal
// only for real changes.
void UserSignController::setPasswordHidden(bool hidden)
{
    if (m_passwordHidden == hidden)
        return;
    m_passwordHidden = hidden;
    Q_EMIT passwordHiddenChanged();
}

void UserSignController::setAgreed(bool agreed)
{
    if (m_agreed == agreed)
        return;
    m_agreed = agreed;
    Q_EMIT agreedChanged();
}

void UserSignController::setSmsButtonText(const QString &value)
{
    if (m_smsButtonText == value)
        return;
    m_smsButtonText = value;
    Q_EMIT smsButtonTextChanged();
}

void UserSignController::setCountdownSeconds(int seconds)
{
    if (m_countdownSeconds == seconds)
        return;
    m_countdownSeconds = seconds;
    Q_EMIT countdownSecondsChanged();
}

void UserSignController::setCountdownRunning(bool running)
{
    if (m_countdownRunning == running)
        return;
    m_countdownRunning = running;
    Q_EMIT countdownRunningChanged();
}

void UserSignController::setClientInfo(const QVariantMap &info)
{
    if (m_clientInfo == info)
        return;
    m_clientInfo = info;
    Q_EMIT clientInfoChanged();
}

void UserSignController::setSignInForm(const QVariantMap &form)
{
    if (m_signInForm == form)
        return;
    m_signInForm = form;
    Q_EMIT signInFormChanged();
}

void UserSignController::setSignUpForm(const QVariantMap &form)
{
    if (m_signUpForm == form)
        return;
    m_signUpForm = form;
    Q_EMIT signUpFormChanged();
}

void UserSignController::setRecoverForm(const QVariantMap &form)
{
    if (m_recoverForm == form)
        return;
    m_recoverForm = form;
    Q_EMIT recoverFormChanged();
}

// Prefers the injected session; otherwise it looks up the registered one and registers a new one
// when none exists. The result is not kept in m_user, so each call repeats the lookup.
UserController *UserSignController::userController()
{
    // m_user is a QPointer: an injected session that was deleted reads as null, and the registry
    // is used instead.
    if (m_user)
        return m_user;
    auto &registry = ControllerRegistry::instance();
    UserController *user = registry.find<UserController>();
    if (!user)
        user = registry.put<UserController>(new UserController(nullptr), true);
    return user;
}

void UserSignController::onReady()
{
    CommonController::onReady();
    // The client information may take a while on some systems (a hardware query): it is read on
    // the next turn of the loop, and a form submitted before it arrives sends an empty "device".
    QTimer::singleShot(0, this, [this] { setClientInfo(DeviceInfo::getDeviceInfo()); });
    // Clears the account data held by the common cache every time this controller becomes ready.
    m_cache->clearAccountData();
}

// The mode signal fires only on a change, while the title is recomputed on every call.
void UserSignController::changeType(const QString &mode)
{
    if (m_mode != mode) {
        m_mode = mode;
        Q_EMIT modeChanged();
    }
    QString title;
    if (mode == kSignUp)
        title = text(QStringLiteral("注册"));
    else if (mode == kSignIn)
        title = text(QStringLiteral("登录"));
    else
        title = text(QStringLiteral("找回密码"));
    if (m_title != title) {
        m_title = title;
        Q_EMIT titleChanged();
    }
}

void UserSignController::openAgreement()
{
    Utils::launchWebView(Config::webPage(QStringLiteral("agreement")));
}

void UserSignController::openPrivacy()
{
    Utils::launchWebView(Config::webPage(QStringLiteral("privacy")));
}

// Copies the form, sets one member and goes through the setter, so the form signal fires only when
// the value differs. A key not yet in the form is added, and an unknown form name changes nothing.
void UserSignController::setFormValue(const QString &form, const QString &key, const QString &value)
{
    if (form == kSignIn) {
        QVariantMap m = m_signInForm;
        m.insert(key, value);
        setSignInForm(m);
    } else if (form == kSignUp) {
        QVariantMap m = m_signUpForm;
        m.insert(key, value);
        setSignUpForm(m);
    } else if (form == kRecover) {
        QVariantMap m = m_recoverForm;
        m.insert(key, value);
        setRecoverForm(m);
    }
}

// Emptiness is checked before the pattern, so each case gets its own message.
bool UserSignController::checkPhone(const QString &telphone)
{
    if (telphone.isEmpty())
        return refuse("输入手机号");
    if (!RegexUtil::isTelephone(telphone))
        return refuse("手机号错误");
    return true;
}

bool UserSignController::checkCode(const QString &code)
{
    if (code.isEmpty())
        return refuse("输入手机验证码");
    // Not anchored: a code pasted with a letter before it still passes.
    if (!RegexUtil::matches(QStringLiteral("\\d{6}"), code))
        return refuse("手机验证码错误");
    return true;
}

// The checks stop at the first failure, whose message is the only toast shown; the sign-in
// password has no minimum length.
bool UserSignController::signInCheck()
{
    if (!checkPhone(m_signInForm.value(kTelphone).toString()))
        return false;
    if (m_signInForm.value(kPassword).toString().isEmpty())
        return refuse("输入密码");
    return true;
}

// The agreement is checked last, so an unticked box is reported only once every field is valid.
bool UserSignController::signUpCheck()
{
    if (!checkPhone(m_signUpForm.value(kTelphone).toString()) || !checkCode(m_signUpForm.value(kSmsCode).toString()))
        return false;
    const QString password = m_signUpForm.value(kPassword).toString();
    if (password.isEmpty())
        return refuse("输入密码");
    if (password.size() < kPasswordMin)
        return refuse("密码太短");
    if (!m_agreed)
        return refuse("同意协议");
    return true;
}

bool UserSignController::recoverCheck()
{
    if (!checkPhone(m_recoverForm.value(kTelphone).toString()) || !checkCode(m_recoverForm.value(kSmsCode).toString()))
        return false;
    const QString password = m_recoverForm.value(kNewPassword).toString();
    if (password.isEmpty())
        return refuse("输入新密码");
    if (password.size() < kPasswordMin)
        return refuse("密码太短");
    return true;
}

// Cancels a pending tick, resets the seconds to 60 for the next start and puts the given label on
// the button. It is used both when the countdown runs out and when the SMS request fails.
void UserSignController::stopCountdown(const QString &buttonText)
{
    m_tick.stop();
    setCountdownRunning(false);
    setCountdownSeconds(countdownStart);
    setSmsButtonText(buttonText);
}

// Trace from 60: the first call shows 60 and stores 59; a second later it shows 59, and so on
// until it shows 1 and stores 0. The next tick, 60 seconds after the start, finds 0 and restores
// the idle label.
void UserSignController::_countdown()
{
    // A tick that fires after the countdown was stopped does nothing.
    if (!m_countdownRunning)
        return;
    if (m_countdownSeconds != 0) {
        setSmsButtonText(text(QStringLiteral("验证等待按钮"), {{QStringLiteral("sec"), m_countdownSeconds}}));
        setCountdownSeconds(m_countdownSeconds - 1);
        m_tick.start();
    } else {
        stopCountdown(text(QStringLiteral("获取验证码")));
    }
}

void UserSignController::sendSms(const QString &type)
{
    // Any type other than "signup" is treated as recovery: the number is read from the recovery
    // form and the body type is 1.
    const bool signUp = type == kSignUp;
    const QString telphone = (signUp ? m_signUpForm : m_recoverForm).value(kTelphone).toString();
    if (telphone.isEmpty()) {
        Utils::toast(text(QStringLiteral("输入手机号")));
        return;
    }
    if (!RegexUtil::isTelephone(telphone)) {
        Utils::toast(text(QStringLiteral("手机号错误")));
        return;
    }
    // While the countdown runs, a new request is refused and the toast tells the seconds still
    // left.
    if (m_countdownRunning) {
        Utils::toast(text(QStringLiteral("验证等待"), {{QStringLiteral("sec"), m_countdownSeconds}}));
        return;
    }
    // The type is stored in the recovery form whichever form the number came from.
    QVariantMap recover = m_recoverForm;
    recover.insert(kType, type);
    setRecoverForm(recover);

    const QString path = signUp ? QStringLiteral("sms/signup") : QStringLiteral("sms/recover");
    const QJsonObject body{{kType, signUp ? 0 : 1}, {kTelphone, telphone}};
    HttpsPostOptions options;
    options.context = this;
    // A request that fails in the pipeline stops any countdown and relabels the button with the
    // retry text.
    options.errorCallback = [this](int, const QJsonValue &) { stopCountdown(text(QStringLiteral("重试"))); };
    HttpsUtils().post(
        RequestBodyModel::of(path, body),
        [this](const QJsonObject &answer) {
            // The running check is repeated here because the flag is set only when an answer
            // arrives. Two quick taps can therefore both pass the guard above and send, and the
            // second 200 answer must not restart the count.
            if (answer.value(QStringLiteral("code")).toInt() == 200 && !m_countdownRunning) {
                setCountdownSeconds(countdownStart);
                setCountdownRunning(true);
                _countdown();
            }
            // The cloud's message is shown for every answer, success or not.
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
        },
        options);
}

// The form's "device" is replaced by the current client information, which is an empty object
// until onReady's deferred read has run.
QJsonObject UserSignController::withDevice(const QVariantMap &form) const
{
    QJsonObject body = QJsonObject::fromVariantMap(form);
    body.insert(kDevice, QJsonObject::fromVariantMap(m_clientInfo));
    return body;
}

namespace {
// The loading indicator shows while a form is sent and closes on a pipeline failure.
HttpsPostOptions loadingOptions()
{
    HttpsPostOptions options;
    options.sendCallback = [] { Utils::showLoading(); };
    options.errorCallback = [](int, const QJsonValue &) { Utils::closeAllLoading(); };
    return options;
}
} // namespace

void UserSignController::signInSubmit()
{
    if (!signInCheck())
        return;
    // The form with its device is stored back, so the screen sees what was sent.
    QVariantMap form = m_signInForm;
    form.insert(kDevice, m_clientInfo);
    setSignInForm(form);
    // The answer may arrive after this controller is gone; the QPointer is then null, and the
    // callback stops after closing the indicator and showing the message.
    QPointer<UserSignController> self(this);
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("user/signin"), withDevice(form)),
        [self](const QJsonObject &answer) {
            // The indicator closes even when the screen was left meanwhile.
            Utils::closeAllLoading();
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            if (!self || answer.value(QStringLiteral("code")).toInt() != 200)
                return;
            // Only the password is cleared; the number stays in the form for the next sign-in.
            self->setFormValue(kSignIn, kPassword, QString());
            if (!self->userController()->updateUserInfo(answer.value(QStringLiteral("body")).toObject())) {
                // A record that does not decode is not a session: stay on the screen.
                Utils::toast(text(QStringLiteral("网络异常")));
                return;
            }
            // The root route replaces the sign-in screen only after the session has accepted the
            // record.
            Navigator::instance()->replace(QStringLiteral("/"));
        },
        loadingOptions());
}

void UserSignController::signUpSubmit()
{
    if (!signUpCheck())
        return;
    QVariantMap form = m_signUpForm;
    form.insert(kDevice, m_clientInfo);
    setSignUpForm(form);
    QPointer<UserSignController> self(this);
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("user/signup"), withDevice(form)),
        [self](const QJsonObject &answer) {
            Utils::closeAllLoading();
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            if (!self || answer.value(QStringLiteral("code")).toInt() != 200)
                return;
            // Sign-up resets the whole form and the agreement tick before the session takes the
            // record.
            self->setSignUpForm(initialSignUpForm());
            self->setAgreed(false);
            if (!self->userController()->updateUserInfo(answer.value(QStringLiteral("body")).toObject())) {
                Utils::toast(text(QStringLiteral("网络异常")));
                return;
            }
            Navigator::instance()->replace(QStringLiteral("/"), QStringLiteral("sign"));
        },
        loadingOptions());
}

void UserSignController::recoverSubmit()
{
    if (!recoverCheck())
        return;
    QVariantMap form = m_recoverForm;
    form.insert(kDevice, m_clientInfo);
    setRecoverForm(form);
    QPointer<UserSignController> self(this);
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("user/recover"), withDevice(form)),
        [self](const QJsonObject &answer) {
            Utils::closeAllLoading();
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            if (!self || answer.value(QStringLiteral("code")).toInt() != 200)
                return;
            // The sign-in form shows the recovered number, and no old password.
            QVariantMap signIn = self->m_signInForm;
            signIn.insert(kTelphone, self->m_recoverForm.value(kTelphone).toString());
            signIn.insert(kPassword, QString());
            self->setSignInForm(signIn);
            // The recovery form goes back to its initial members plus an empty "type", overwriting
            // the type stored by sendSms.
            QVariantMap reset = initialRecoverForm();
            reset.insert(kType, QString());
            self->setRecoverForm(reset);
            // Switches the screen to the sign-in form and its title, which now shows the recovered
            // number.
            self->changeType(kSignIn);
        },
        loadingOptions());
}
