#include "devices/common/SensorSettingController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RegexUtil.h"
#include "cloud/RequestBodyModel.h"
#include "controls/Utils.h"
#include "core/Config.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"
#include "messaging/MqttClient.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// How long the broker may take to acknowledge the device's reset before the unbinding is given up.
constexpr int kResetAcknowledgeMs = 5000;

} // namespace

SensorSettingController::SensorSettingController(QObject *parent)
    : SensorController(parent)
{}

void SensorSettingController::setSharePhone(const QString &phone)
{
    if (m_sharePhone == phone)
        return;
    m_sharePhone = phone;
    Q_EMIT sharePhoneChanged();
}

void SensorSettingController::deviceUnbind(std::function<void(bool)> done)
{
    // The device's reset ("RT") goes out first, on the user's broker session, and the unbinding only
    // once the broker has acknowledged it: the cloud takes the device out of the user's access rules
    // as it unbinds it, so a reset sent after the answer would be refused by the broker and the
    // device would stay as it was. A reset that cannot go out (no session) unbinds nothing; the user
    // may try again. Only a device unbound on this path has been reset, and only once.
    //
    // What follows an accepted unbind outlives this screen: the user may have left it while the
    // request was open, and the broker session must still start afresh and the list reload. The
    // answer is therefore tied to the home controller, not to this one.
    QPointer<SensorSettingController> self(this);
    QPointer<HomeController> home(homeController());
    QPointer<UserController> u(user());
    const DeviceModel device = m_device;
    Utils::showLoading();
    auto fail = [self, done](const QString &msg) {
        Utils::closeAllLoading();
        Utils::toast(msg);
        if (self)
            Q_EMIT self->unbindFinished(false);
        if (done)
            done(false);
    };
    auto unbind = [self, home, u, device, done] {
        HttpsUtils().post(
            RequestBodyModel::of(QStringLiteral("device/device_unbind"), QJsonObject{{"clientId", device.clientId}}),
            [self, home, u, done](const QJsonObject &answer) {
                Utils::closeAllLoading();
                Utils::toast(answer.value(QStringLiteral("msg")).toString());
                const bool unbound = answer.value(QStringLiteral("code")).toInt() == 200;
                if (unbound) {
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
            {.context = home ? static_cast<QObject *>(home) : static_cast<QObject *>(self)});
    };

    // A user to whom the device was shared only gives the share back: the device is not reset.
    if (device.share == 1) {
        unbind();
        return;
    }
    MqttClient *client = home ? home->mqtt()->officeClient() : nullptr;
    const QString code = QStringLiteral("RT");
    const quint64 id = client && client->isConnected() && !device.clientTopic.isEmpty()
        ? client->publishAcknowledged(
            device.clientTopic,
            QJsonDocument(QJsonObject{{"c", code}, {"tk", getTK(device.token, device.productName, code)}})
                .toJson(QJsonDocument::Compact),
            1)
        : 0;
    if (id == 0) {
        fail(LocaleState::tr(QStringLiteral("网络异常")));
        return;
    }
    // One outcome, whichever comes first: the broker's acknowledgement or the time limit.
    auto *waiter = new QObject(home);
    auto settled = std::make_shared<bool>(false);
    auto settle = [waiter, settled, unbind, fail](bool acknowledged) {
        if (*settled)
            return;
        *settled = true;
        waiter->deleteLater();
        if (acknowledged)
            unbind();
        else
            fail(LocaleState::tr(QStringLiteral("网络异常")));
    };
    connect(client, &MqttClient::publishFinished, waiter, [settle, id](quint64 finished, bool acknowledged) {
        if (finished == id)
            settle(acknowledged);
    });
    QTimer::singleShot(kResetAcknowledgeMs, waiter, [settle] { settle(false); });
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
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("device/share_add"),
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
    // The device does not answer this command: the user learns whether it went out. A command
    // that could not go out (no broker session) leaves the panel open to try again.
    if (!publishCommand(QStringLiteral("B"), QJsonObject{{"s", mode}})) {
        Utils::toast(LocaleState::tr(QStringLiteral("网络异常")));
        return;
    }
    Utils::toast(LocaleState::tr(QStringLiteral("已经发送")));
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
