/*
 * Runs a sensor's settings actions. Unbinding it from the account is followed by a return to the
 * home screen, a fresh broker session and a reloaded device list. Sharing it goes to a phone
 * number, and its light mode is sent as a device command. Each server request shows a loading
 * indicator when it is sent and closes it when the answer comes.
 */
#include "SensorSettingController.h"

#include "Config.h"
#include "HomeController.h"
#include "HttpsUtils.h"
#include "LocaleState.h"
#include "MQTTState.h"
#include "Navigator.h"
#include "RegexUtil.h"
#include "RequestBodyModel.h"
#include "UserController.h"
#include "Utils.h"

SensorSettingController::SensorSettingController(QObject *parent)
    : SensorController(parent)
{
}

// Equal numbers are ignored, so the change signal fires only on a real edit.
void SensorSettingController::setSharePhone(const QString &phone)
{
    if (m_sharePhone == phone)
        return;
    m_sharePhone = phone;
    Q_EMIT sharePhoneChanged();
}

void SensorSettingController::deviceUnbind(std::function<void(bool)> done)
{
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("device/device_unbind"), QJsonObject{{"clientId", m_device.clientId}}),
        [this, done](const QJsonObject &answer) {
            Utils::closeAllLoading();
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            const bool unbound = answer.value(QStringLiteral("code")).toInt() == 200;
            if (unbound) {
                // The "RT" command goes out on the still-running broker session, before that
                // session is stopped below.
                publishCommand(QStringLiteral("RT"));
                // The confirmation sheet closes on this signal, before the screens under it go.
                Q_EMIT unbindFinished(true);
                HomeController *home = homeController();
                UserController *u = user();
                // The confirmation, the settings screen and the device screen close: the home
                // screen is what is left, wherever the settings were opened from.
                Navigator::instance()->replaceAll(QStringLiteral("/"));
                if (home) {
                    // Stopping first sets the state to disconnected at once, which lets
                    // connectOfficeServer open a new session instead of returning early; the
                    // session restarts only when a user is found.
                    home->mqtt()->stopOfficeServer();
                    if (u)
                        home->mqtt()->connectOfficeServer(u->userInfo().authKey, u->userInfo().authSecret);
                    home->getDataList(true);
                }
            } else {
                Q_EMIT unbindFinished(false);
            }
            // done, when given, hears the outcome after every other step, on success and failure
            // alike.
            if (done)
                done(unbound);
        },
        {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}

void SensorSettingController::shareAdd()
{
    // Both checks run before any request: an empty number, or one RegexUtil rejects, ends with a
    // toast and no post.
    if (m_sharePhone.isEmpty()) {
        Utils::toast(LocaleState::tr(QStringLiteral("输入手机号")));
        return;
    }
    if (!RegexUtil::isTelphone(m_sharePhone)) {
        Utils::toast(LocaleState::tr(QStringLiteral("手机号错误")));
        return;
    }
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("device/share_add"),
                             QJsonObject{{"token", m_device.token}, {"telphone", m_sharePhone}}),
        [](const QJsonObject &answer) {
            Utils::closeAllLoading();
            const QString msg = answer.value(QStringLiteral("msg")).toString();
            Utils::toast(msg);
            if (answer.value(QStringLiteral("code")).toInt() == 200)
                Navigator::instance()->replace(QStringLiteral("/common/device_share"));
            else
                Utils::toast(msg);
        },
        {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}

void SensorSettingController::ledSetting(int mode)
{
    // The mode goes out as the "s" field of the "B" command.
    publishCommand(QStringLiteral("B"), QJsonObject{{"s", mode}});
    // The light panel is a sheet over the settings screen: it closes on this signal (going back a
    // screen would close the settings screen instead).
    Q_EMIT ledSet(mode);
}

bool SensorSettingController::isDeveloperUid(qint64 uid)
{
    // Trimming lets a configured value with spaces still match, so " 42 " matches uid 42; uid 0
    // and an empty setting never match.
    const QString developer = Config::developerUid().trimmed();
    return uid != 0 && !developer.isEmpty() && developer == QString::number(uid);
}

bool SensorSettingController::sectionShown(const QVariant &parameter)
{
    // A missing or null parameter shows the section; otherwise only the text "true" does, so
    // QVariant(true) shows it while "1" or "yes" hide it.
    if (!parameter.isValid() || parameter.isNull())
        return true;
    return parameter.toString() == QLatin1String("true");
}
