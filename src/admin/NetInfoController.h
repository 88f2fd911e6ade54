#pragma once

#include "admin/DeviceNetModel.h"
#include "controls/EasyRefreshController.h"
#include "devices/common/SensorController.h"

#include <QPointer>
#include <QStringList>
#include <functional>

// How a device is connected (the network-information screen) and the developer commands. Two
// sources: the cloud's network record ("device/device_net", kept in the store per device) and the
// device's own answer to "N", which arrives over the broker. The developer screen also keeps a log
// of the device's latest messages here.
class NetInfoController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the route")
    Q_PROPERTY(DeviceNetModel netModel READ netModel NOTIFY netModelChanged)
    Q_PROPERTY(EasyRefreshController *refreshController READ refreshController CONSTANT)
    // The JSON texts of the device's latest messages, oldest first, at most logLimit.
    Q_PROPERTY(QStringList developerLog READ developerLog NOTIFY developerLogChanged)
    // The log as one text: "[" + the entries joined by ", " + "]".
    Q_PROPERTY(QString developerLogText READ developerLogText NOTIFY developerLogChanged)
public:
    static constexpr int logLimit = 11;

    explicit NetInfoController(QObject *parent = nullptr);

    // "deviceNet_" + "_" + the device's id.
    static QString storeKeyOf(qint64 deviceId);

    void onInit() override;
    void onReady() override;
    void onClose() override;

    DeviceNetModel netModel() const { return m_netModel; }
    EasyRefreshController *refreshController() const { return m_refresh; }
    QStringList developerLog() const { return m_log; }
    QString developerLogText() const;
    // Adds one message to the log, dropping the oldest beyond logLimit.
    void appendLog(const QString &text);

    // The stored record first (unless force), the cloud when forced or when nothing is stored.
    void getDataList(bool force, std::function<void(int code)> done);
    Q_INVOKABLE void getDataList(bool force = false) { getDataList(force, {}); }

    // Developer commands; each shows "已经发送".
    Q_INVOKABLE void action(const QString &code, int time = 0);
    Q_INVOKABLE void setUid();
    Q_INVOKABLE void sleepMode();

Q_SIGNALS:
    void netModelChanged();
    void developerLogChanged();

private:
    void _getNetData(std::function<void(int code)> done);
    void _getCacheData(bool fromNet = false);
    void setNetModel(const DeviceNetModel &model);
    void sent();

    DeviceNetModel m_netModel;
    QPointer<EasyRefreshController> m_refresh;
    QStringList m_log;
};
