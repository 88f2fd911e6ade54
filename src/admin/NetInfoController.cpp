/*
 * Backs the network-information and developer screens. It loads the cloud's network record, using
 * the copy stored per device id first or as a fallback, and shows it through netModel. It tells
 * the refresh control when a load ends. It also publishes developer commands to the device and
 * records each live-state update of the current device in a bounded log.
 */
#include "admin/NetInfoController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/LocaleState.h"
#include "messaging/MQTTState.h"
#include "messaging/SubDataModel.h"

#include <QJsonDocument>

NetInfoController::NetInfoController(QObject *parent)
    : SensorController(parent)
    , m_refresh(new EasyRefreshController(this))
{
    // The log follows every change of the device's live record.
    connect(mqtt(), &MQTTClass::liveStateChanged, this, [this](const QString &uuid) {
        // Only updates for the device this screen shows are logged; an empty uuid never matches.
        if (uuid.isEmpty() || uuid != m_device.uuid)
            return;
        if (const SubDataModel *record = mqtt()->liveState(uuid))
            appendLog(QString::fromUtf8(QJsonDocument(record->latestMsg()).toJson(QJsonDocument::Compact)));
    });
}

QString NetInfoController::storeKeyOf(qint64 deviceId)
{
    // Device 42 gives "deviceNet__42".
    return QStringLiteral("deviceNet__") + QString::number(deviceId);
}

void NetInfoController::onInit()
{
    SensorController::onInit();
    _getCacheData();
    // The stored record shows before any request. "N" asks the device for its own network answer
    // over the broker.
    publishCommand(QStringLiteral("N"));
}

void NetInfoController::onReady()
{
    SensorController::onReady();
    getDataList(false);
}

void NetInfoController::onClose()
{
    SensorController::onClose();
    // m_refresh is a QPointer. Once the refresh controller is deleted, later network callbacks
    // skip finishRefresh.
    if (m_refresh)
        m_refresh->deleteLater();
    m_log.clear();
}

QString NetInfoController::developerLogText() const
{
    return QLatin1Char('[') + m_log.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void NetInfoController::appendLog(const QString &text)
{
    // With logLimit 11, the eleventh entry is added freely. The twelfth first drops the oldest, so
    // the log stays at 11.
    if (m_log.size() > logLimit - 1)
        m_log.removeFirst();
    m_log.append(text);
    Q_EMIT developerLogChanged();
}

void NetInfoController::setNetModel(const DeviceNetModel &model)
{
    if (m_netModel == model)
        return;
    m_netModel = model;
    Q_EMIT netModelChanged();
}

void NetInfoController::getDataList(bool force, std::function<void(int)> done)
{
    if (!force)
        _getCacheData();
    // A stored record (id not 0) ends an unforced load with code 200 without asking the cloud.
    if (!force && m_netModel.id != 0) {
        if (done)
            done(200);
        return;
    }
    _getNetData([this, done](int code) {
        // After a failed request the stored record is shown again. Passing true keeps the refresh
        // control from being finished a second time.
        if (code != 200)
            _getCacheData(true);
        if (done)
            done(code);
    });
}

void NetInfoController::_getNetData(std::function<void(int)> done)
{
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("device/device_net"), QJsonObject{{"clientId", m_device.clientId}}),
        [this, done](const QJsonObject &answer) {
            // A missing or non-numeric code counts as 500.
            const int code = answer.value(QStringLiteral("code")).toInt(500);
            bool success = code == 200;
            if (code == 200) {
                const QJsonValue body = answer.value(QStringLiteral("body"));
                // A 200 answer without an object body shows the answer's msg, yet still reports
                // success to the refresh control.
                if (body.isObject() && !body.toObject().isEmpty()) {
                    Result<DeviceNetModel> decoded = DeviceNetModel::fromJson(body.toObject());
                    if (decoded) {
                        setNetModel(decoded.value());
                        // The raw body is stored; _getCacheData decodes it later with the same
                        // fromJson.
                        m_cache->writeJson(storeKeyOf(m_device.id), body);
                    } else {
                        success = false; // kept out of the store; the stored record stays on view
                    }
                } else {
                    Utils::toast(answer.value(QStringLiteral("msg")).toString());
                }
            }
            if (m_refresh)
                m_refresh->finishRefresh(success);
            if (done)
                done(code);
        },
        {.context = this});
}

void NetInfoController::_getCacheData(bool fromNet)
{
    const QJsonValue stored = m_cache->readJson(storeKeyOf(m_device.id));
    if (!stored.isObject() || stored.toObject().isEmpty())
        return;
    Result<DeviceNetModel> decoded = DeviceNetModel::fromJson(stored.toObject());
    if (!decoded)
        return;
    setNetModel(decoded.value());
    if (!fromNet && m_refresh)
        m_refresh->finishRefresh(true);
}

void NetInfoController::sent()
{
    Utils::toast(LocaleState::tr(QStringLiteral("已经发送")));
}

void NetInfoController::action(const QString &code, int time)
{
    QJsonObject members;
    // Only "MT" carries a time, as member "s", and only when that time is positive.
    if (code == QLatin1String("MT") && time > 0)
        members.insert(QStringLiteral("s"), time);
    publishCommand(code, members);
    sent();
}

void NetInfoController::setUid()
{
    const UserController *u = user();
    // Without a registered user controller, the id sent is 0.
    publishCommand(QStringLiteral("UID"), QJsonObject{{"id", u ? u->userInfo().uid : 0}});
    sent();
}

void NetInfoController::sleepMode()
{
    publishCommand(QStringLiteral("SP"), QJsonObject{{"m", 3}, {"st", 3600}, {"srt", 1}}, 1, true);
    sent();
}
