#include "devices/pcmonitor/PcMonitorController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "controls/Utils.h"
#include "core/Config.h"
#include "core/Navigator.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"

#include <QPointer>

PcMonitorController::PcMonitorController(QObject *parent)
    : SensorController(parent)
{}

void PcMonitorController::setDeviceName(const QString &name)
{
    if (m_deviceName == name)
        return;
    m_deviceName = name;
    Q_EMIT deviceNameChanged();
}

void PcMonitorController::setBindMessage(const QString &message)
{
    if (m_bindMessage == message)
        return;
    m_bindMessage = message;
    Q_EMIT bindMessageChanged();
}

void PcMonitorController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void PcMonitorController::openClientDownloadPage()
{
    Utils::launchWebView(Config::webPage(QStringLiteral("pcClientDownload")), true);
}

void PcMonitorController::addPcMonitorDevice()
{
    // A name of blanks is no name: the cloud would list a device nobody can tell apart.
    const QString name = m_deviceName.trimmed();
    if (name.isEmpty()) {
        Utils::toast(QStringLiteral("请填写设备名称"));
        return;
    }
    // A second tap while the first bind is on its way would bind a second device.
    if (m_busy)
        return;
    setBusy(true);
    const QJsonObject body{{QStringLiteral("deviceName"), name},
                           {QStringLiteral("productName"), m_product.productName}};
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("device/device_pc_health_bind"), body),
                      [this](const QJsonObject &answer) {
                          Utils::closeAllLoading();
                          setBusy(false);
                          const int code = answer.value(QStringLiteral("code")).toInt();
                          const QString msg = answer.value(QStringLiteral("msg")).toString();
                          Utils::toast(msg);
                          if (code == 203)
                              setBindMessage(msg);
                          Q_EMIT bindFinished(code);
                          if (code != 200)
                              return;
                          // Going back closes this screen (and may end this controller): take what is needed first.
                          QPointer<HomeController> home = homeController();
                          QPointer<UserController> u = user();
                          Navigator *nav = Navigator::instance();
                          nav->back();
                          nav->back();
                          if (!home)
                              return;
                          // The new device's topics are subscribed by a fresh session of the signed-in user.
                          home->mqtt()->stopOfficeServer();
                          if (u)
                              home->mqtt()->connectOfficeServer(u->userInfo().authKey, u->userInfo().authSecret);
                          home->getDataList(true);
                      },
                      {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}
