#pragma once

#include "cloud/DeviceModel.h"
#include "cloud/ProductModel.h"
#include "core/CommonController.h"
#include "home/HomeController.h"
#include "messaging/SubDataModel.h"

#include <QJsonObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class MQTTState;
class UserController;

// The base of every controller that works on one device: the device of the screen (or the
// product, for screens opened from the catalogue), the state request, the switch command,
// renaming and moving the device through the cloud, and three small formatting rules. All device
// traffic goes through the home controller's device message state.
class SensorController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the route or the screen")
    Q_PROPERTY(DeviceModel device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(ProductModel product READ product WRITE setProduct NOTIFY productChanged)
    Q_PROPERTY(int hm READ hm WRITE setHm NOTIFY hmChanged)
    Q_PROPERTY(HomeController *homeController READ homeController CONSTANT)
    // The device's live-state record, or the home controller's empty stand-in while it has none.
    Q_PROPERTY(SubDataModel *liveState READ liveState NOTIFY liveStateChanged)
public:
    explicit SensorController(QObject *parent = nullptr);
    ~SensorController() override;

    // The route argument; without one, onInit takes the navigator's (the screen being built).
    void setRouteArgument(const QVariant &argument)
    {
        m_argument = argument;
        m_hasArgument = true;
    }
    void onInit() override;

    DeviceModel device() const { return m_device; }
    void setDevice(const DeviceModel &device);
    ProductModel product() const { return m_product; }
    void setProduct(const ProductModel &product);
    int hm() const { return m_hm; }
    void setHm(int hm);
    HomeController *homeController() const;
    SubDataModel *liveState() const;
    // The device message state all traffic goes through: the home controller's, or (with no home
    // controller) one of this controller's own that is never connected, so publishes are dropped.
    MQTTState *mqtt() const;
    UserController *user() const;

    // Publishes {"c": code, members…, "tk": token of code} on the device's client topic. Answers
    // whether it was handed to the broker (dropped while not connected, or without a topic).
    bool publishCommand(const QString &code, const QJsonObject &members = {}, int qualityOfService = 0,
                        bool retain = false);

    // The state request; a refresh controller given is finished (successful) 200 ms later.
    Q_INVOKABLE void getMessage(QObject *easyController = nullptr);
    // "SW" with the code (code 5 marks "au" 1 in the record's last status at once), then "M".
    Q_INVOKABLE void computerAction(int code);
    // Renames the device, changes its icon or its room through the cloud. Unchanged or empty
    // values never reach the cloud ("无改变"). On success the record follows and, unless
    // closeScreen is false (a caller that is a sheet closes itself on deviceUpdated), the screen
    // goes back with the new value.
    Q_INVOKABLE void deviceUpdate(const QString &key, const QVariant &value, bool closeScreen = true);

    // A result of the icon screen (an icon name) or of the room screen (a room, as a room record or
    // a map with "roomId"/"id" and "roomName"); a null result changes nothing.
    Q_INVOKABLE void applyIconResult(const QVariant &result);
    Q_INVOKABLE void applyRoomResult(const QVariant &result);

    // hh:mm:ss, or d + " - " + hh:mm:ss from one day on.
    Q_INVOKABLE static QString coverRunTime(qint64 seconds);
    // Signal bars 1 to 4 of a signal in dBm.
    Q_INVOKABLE static int rssiPerToThree(int rssi);
    // Present and not -99 (the "not available" figure).
    Q_INVOKABLE static bool isNotEmpty(const QVariant &value);
    // Which offline notice a device screen shows: "ota" over "sleep" over "remote" over "offline".
    Q_INVOKABLE static QString offlineVariant(bool ota, bool sleep, bool remoteOffline);

Q_SIGNALS:
    void deviceChanged();
    void productChanged();
    void hmChanged();
    void liveStateChanged();
    // deviceUpdate succeeded.
    void deviceUpdated(const QString &key, const QVariant &value);

protected:
    // Writes the record back into the home controller's list, so the home card follows.
    void shareDevice();

    DeviceModel m_device = DeviceModel::zero();
    ProductModel m_product = ProductModel::zero();

private:
    QVariant m_argument;
    bool m_hasArgument = false;
    int m_hm = 0;
    QPointer<HomeController> m_home;
    mutable QPointer<UserController> m_user;
    MQTTState *m_ownState = nullptr;
};
