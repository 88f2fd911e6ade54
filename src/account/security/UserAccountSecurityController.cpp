/*
 * Runs the account-security screens. sendSms asks the cloud for a code and flips smsSent so the
 * screen moves to the password form; setFormValue fills that form, and updatePasswordSumit checks
 * it, posts it and, on success, renews the session token and pops the security screens.
 * destoryAccount deletes the account and signs the session out. Each request shows the loading
 * indicator while it is sent and closes it on both an answer and a pipeline failure, and each
 * answer is reported through a finished signal carrying the cloud's code.
 */
#include "account/security/UserAccountSecurityController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "controls/Utils.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

QString text(const char *key)
{
    return LocaleState::tr(QString::fromUtf8(key));
}

// Shows the indicator when the request goes out; on a pipeline failure it closes the indicator and
// then runs onFailure, if one was given.
HttpsPostOptions loadingOptions(QObject *context, std::function<void()> onFailure = {})
{
    HttpsPostOptions options;
    options.sendCallback = [] { Utils::showLoading(); };
    options.errorCallback = [onFailure](int, const QJsonValue &) {
        Utils::closeAllLoading();
        if (onFailure)
            onFailure();
    };
    options.context = context;
    return options;
}

} // namespace

UserAccountSecurityController::UserAccountSecurityController(QObject *parent)
    : CommonController(parent)
{}

QVariantMap UserAccountSecurityController::emptyForm()
{
    return {{QStringLiteral("smsCode"), QString()},
            {QStringLiteral("password"), QString()},
            {QStringLiteral("rePassword"), QString()}};
}

// Looked up on each use rather than kept; it is null when no user controller is registered, and
// callers check for that.
UserController *UserAccountSecurityController::session() const
{
    return ControllerRegistry::instance().find<UserController>();
}

void UserAccountSecurityController::setSmsSent(bool value)
{
    if (m_smsSent == value)
        return;
    m_smsSent = value;
    Q_EMIT smsSentChanged();
}

void UserAccountSecurityController::setFormValue(const QString &key, const QString &value)
{
    // Only the three keys of emptyForm are accepted; an unknown key or an unchanged value emits
    // nothing.
    if (!m_passwordForm.contains(key) || m_passwordForm.value(key).toString() == value)
        return;
    m_passwordForm.insert(key, value);
    Q_EMIT passwordFormChanged();
}

void UserAccountSecurityController::sendSms()
{
    // Set before sending, so the form shows at once; the answer or the failure callback corrects
    // it.
    setSmsSent(true);
    QPointer<UserAccountSecurityController> self(this);
    // A request that never reached the cloud returns the screen to the SMS step.
    auto back = [self] {
        if (self)
            self->setSmsSent(false);
    };
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("sms/update_password")),
        [self](const QJsonObject &answer) {
            Utils::closeAllLoading();
            const int code = answer.value(QStringLiteral("code")).toInt();
            // Any code other than 200 returns the screen to the SMS step.
            if (self && code == 200)
                self->setSmsSent(true);
            else if (self && code != 200)
                self->setSmsSent(false);
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            // Emitted only while the controller still exists; the indicator and the toast are
            // handled either way.
            if (self)
                Q_EMIT self->smsFinished(code);
        },
        loadingOptions(this, back));
}

// Order: code present, code holding six consecutive digits somewhere, password, repeat, equal,
// then length. Length is measured on the repeat after the equality check, so both are the same:
// "abc12" twice fails, "abc123" twice passes.
bool UserAccountSecurityController::updatePasswordCheck() const
{
    static const QRegularExpression sixDigits(QStringLiteral("\\d{6}"));
    const QString code = m_passwordForm.value(QStringLiteral("smsCode")).toString();
    const QString password = m_passwordForm.value(QStringLiteral("password")).toString();
    const QString repeat = m_passwordForm.value(QStringLiteral("rePassword")).toString();
    const char *fault = nullptr;
    if (code.isEmpty())
        fault = "输入手机验证码";
    else if (!sixDigits.match(code).hasMatch())
        fault = "手机验证码错误";
    else if (password.isEmpty())
        fault = "输入密码";
    else if (repeat.isEmpty())
        fault = "再次输入密码";
    else if (password != repeat)
        fault = "密码不同";
    else if (repeat.size() < 6)
        fault = "密码太短";
    if (fault)
        Utils::toast(text(fault));
    return fault == nullptr;
}

void UserAccountSecurityController::updatePasswordSumit()
{
    if (!updatePasswordCheck())
        return;
    QPointer<UserAccountSecurityController> self(this);
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("user/user_update_password"), QJsonObject::fromVariantMap(m_passwordForm)),
        [self](const QJsonObject &answer) {
            Utils::closeAllLoading();
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            const int code = answer.value(QStringLiteral("code")).toInt();
            if (!self)
                return;
            if (code == 200) {
                // The form is reset directly rather than through setFormValue, and its signal is
                // emitted once.
                self->m_passwordForm = emptyForm();
                Q_EMIT self->passwordFormChanged();
                const QString token =
                    answer.value(QStringLiteral("body")).toObject().value(QStringLiteral("token")).toString();
                // The new token comes from the answer body; with no registered session, nothing is
                // renewed.
                if (UserController *user = self->session())
                    user->renewToken(token);
                self->setSmsSent(false);
                // The password screen and the security screen close.
                Navigator *nav = Navigator::instance();
                // At most two pages are popped, and never the last one: depth 3 ends at 1, and
                // depth 2 pops once.
                for (int i = 0; i < 2 && nav->depth() > 1; ++i)
                    nav->back();
            }
            // Emitted for every code while the controller exists.
            Q_EMIT self->passwordFinished(code);
        },
        loadingOptions(this));
}

void UserAccountSecurityController::destoryAccount()
{
    QPointer<UserAccountSecurityController> self(this);
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("user/destory_account")),
        [self](const QJsonObject &answer) {
            Utils::closeAllLoading();
            const int code = answer.value(QStringLiteral("code")).toInt();
            // Signing out removes this screen and its controller: the outcome is told first.
            if (self)
                Q_EMIT self->destoryFinished(code);
            // The sign-out runs even when this controller is already gone, because the session is
            // found through the registry rather than through self.
            if (code == 200) {
                if (UserController *user = ControllerRegistry::instance().find<UserController>())
                    user->signOut();
            } else {
                // The cloud's message is shown only on failure.
                Utils::toast(answer.value(QStringLiteral("msg")).toString());
            }
        },
        loadingOptions(this));
}
