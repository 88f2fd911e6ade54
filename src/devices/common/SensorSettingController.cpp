#include "devices/common/SensorSettingController.h"

#include "core/Config.h"
#include "home/HomeController.h"
#include "cloud/HttpsUtils.h"
#include "core/LocaleState.h"
#include "messaging/MQTTState.h"
#include "core/Navigator.h"
#include "cloud/RegexUtil.h"
#include "cloud/RequestBodyModel.h"
#include "account/UserController.h"
#include "controls/Utils.h"

#include <QPointer>

SensorSettingController::SensorSettingController(QObject *parent)
    : SensorController(parent)
{
}

void SensorSettingController::setSharePhone(const QString &phone)
{
    if (m_sharePhone == phone)
        return;
    m_sharePhone = phone;
    Q_EMIT sharePhoneChanged();
}

void SensorSettingController::deviceUnbind(std::function<void(bool)> done)
{
    // What follows an accepted unbind outlives this screen: the user may have left it while the
    // request was open, and the device must still be reset, the broker session started afresh and
    // the list reloaded. The answer is therefore tied to the home controller, not to this one.
    QPointer<SensorSettingController> self(this);
    QPointer<HomeController> home(homeController());
    QPointer<UserController> u(user());
    const DeviceModel device = m_device;
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("device/device_unbind"), QJsonObject{{"clientId", device.clientId}}),
        [self, home, u, device, done](const QJsonObject &answer) {
            Utils::closeAllLoading();
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            const bool unbound = answer.value(QStringLiteral("code")).toInt() == 200;
            if (unbound) {
                if (home && !device.clientTopic.isEmpty()) {
                    const QString code = QStringLiteral("RT");
                    home->mqtt()->officePublishJson(
                        device.clientTopic,
                        QJsonObject{{"c", code}, {"tk", getTK(device.token, device.productName, code)}});
                }
                // The confirmation sheet closes on this signal, before the screens under it go.
                if (self)
                    Q_EMIT self->unbindFinished(true);
                // The confirmation, the settings screen and the device screen close: the home
                // screen is what is left, wherever the settings were opened from.
                Navigator::instance()->replaceAll(QStringLiteral("/"));
                if (home) {
                    home->mqtt()->stopOfficeServer();
                    if (u)
                        home->mqtt()->connectOfficeServer(u->userInfo().authKey, u->userInfo().authSecret);
                    home->getDataList(true);
                }
            } else if (self) {
                Q_EMIT self->unbindFinished(false);
            }
            if (done)
                done(unbound);
        },
        {.sendCallback = [] { Utils::showLoading(); }, .context = home ? static_cast<QObject *>(home) : this});
}

void SensorSettingController::shareAdd()
{
    if (m_sharePhone.isEmpty()) {
        Utils::toast(LocaleState::tr(QStringLiteral("输入手机号")));
        return;
    }
    if (!RegexUtil::isTelephone(m_sharePhone)) {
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
    publishCommand(QStringLiteral("B"), QJsonObject{{"s", mode}});
    // The light panel is a sheet over the settings screen: it closes on this signal (going back a
    // screen would close the settings screen instead).
    Q_EMIT ledSet(mode);
}

bool SensorSettingController::isDeveloperUid(qint64 uid)
{
    const QString developer = Config::developerUid().trimmed();
    return uid != 0 && !developer.isEmpty() && developer == QString::number(uid);
}

bool SensorSettingController::sectionShown(const QVariant &parameter)
{
    if (!parameter.isValid() || parameter.isNull())
        return true;
    return parameter.toString() == QLatin1String("true");
}
