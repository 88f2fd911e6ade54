/*
 * Holds one device's record and product for a device screen, sends commands to it over MQTT and
 * applies edits made through the server or returned by picker screens. onInit takes the device or
 * product from the controller's own argument or from the route. The live state comes from the home
 * controller's MQTT client, looked up by device uuid; without a home controller, a private
 * MQTTState is made on first use. Edits pass through setDevice, and shareDevice then hands the
 * record to the home controller.
 */
#include "devices/common/SensorController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "cloud/RoomModel.h"
#include "controls/Utils.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"
#include "messaging/SubDataModel.h"

#include <QTimer>

namespace {

DeviceModel emptyDevice()
{
    // Until a device is set, screens see a zero record with the "logo" icon.
    DeviceModel d = DeviceModel::zero();
    d.myIcon = QStringLiteral("logo");
    return d;
}

void toastNoChange()
{
    Utils::toast(LocaleState::tr(QStringLiteral("无改变")));
}

} // namespace

SensorController::SensorController(QObject *parent)
    : CommonController(parent)
    , m_device(emptyDevice())
    , m_home(ControllerRegistry::instance().find<HomeController>())
{
    if (m_home) {
        // A seed or a first message makes the device's record; screens follow it from then on.
        connect(m_home->mqtt(), &MQTTClass::liveStatesChanged, this, &SensorController::liveStateChanged);
    }
}

SensorController::~SensorController() = default;

void SensorController::onInit()
{
    CommonController::onInit();
    // An argument set on the controller takes precedence over the navigator's route argument; a
    // value of any other type leaves the empty device and product in place.
    const QVariant argument = m_hasArgument ? m_argument : Navigator::instance()->routeArgument();
    if (argument.metaType() == QMetaType::fromType<DeviceModel>())
        setDevice(argument.value<DeviceModel>());
    else if (argument.metaType() == QMetaType::fromType<ProductModel>())
        setProduct(argument.value<ProductModel>());
}

void SensorController::setDevice(const DeviceModel &device)
{
    if (m_device == device)
        return;
    // liveStateChanged fires only when the uuid changes, because liveState is looked up by uuid;
    // other edits keep the same live record.
    const bool otherDevice = m_device.uuid != device.uuid;
    m_device = device;
    Q_EMIT deviceChanged();
    if (otherDevice)
        Q_EMIT liveStateChanged();
}

void SensorController::setProduct(const ProductModel &product)
{
    if (m_product == product)
        return;
    m_product = product;
    Q_EMIT productChanged();
}

void SensorController::setHm(int hm)
{
    if (m_hm == hm)
        return;
    m_hm = hm;
    Q_EMIT hmChanged();
}

HomeController *SensorController::homeController() const
{
    return m_home;
}

MQTTState *SensorController::mqtt() const
{
    if (m_home)
        return m_home->mqtt();
    // The private state is parented to this controller, so it is deleted along with it; the
    // const_cast lets the const getter create it.
    if (!m_ownState)
        const_cast<SensorController *>(this)->m_ownState = new MQTTState(const_cast<SensorController *>(this));
    return m_ownState;
}

SubDataModel *SensorController::liveState() const
{
    if (SubDataModel *record = mqtt()->liveState(m_device.uuid))
        return record;
    // Without a home controller, a device that has no live record gives null, and QML bindings
    // must handle that.
    return m_home ? m_home->emptyLiveState() : nullptr;
}

UserController *SensorController::user() const
{
    // Only a non-null result is kept; a null find is tried again on the next call.
    if (!m_user)
        m_user = ControllerRegistry::instance().find<UserController>();
    return m_user;
}

void SensorController::shareDevice()
{
    if (m_home)
        m_home->updateDevice(m_device);
}

bool SensorController::publishCommand(const QString &code, const QJsonObject &members, int qualityOfService,
                                      bool retain)
{
    // A device without a client topic cannot be addressed, so nothing is sent and the call returns
    // false.
    if (m_device.clientTopic.isEmpty())
        return false;
    QJsonObject message = members;
    message.insert(QStringLiteral("c"), code);
    // Each message carries its code in "c" and a token in "tk" derived from the device token, the
    // product name and the code; these overwrite any members of the same name passed in.
    message.insert(QStringLiteral("tk"), getTK(m_device.token, m_device.productName, code));
    return mqtt()->officePublishJson(m_device.clientTopic, message, qualityOfService, retain);
}

void SensorController::getMessage(QObject *easyController)
{
    publishCommand(QStringLiteral("M"));
    if (auto *refresh = qobject_cast<EasyRefreshController *>(easyController)) {
        QPointer<EasyRefreshController> target = refresh;
        // The refresh indicator closes after 200 ms whether or not the device has answered; the
        // QPointer skips a refresh controller that is gone, and the this context drops the timer
        // if this controller goes first.
        QTimer::singleShot(200, this, [target] {
            if (target)
                target->finishRefresh(true);
        });
    }
}

void SensorController::computerAction(int code)
{
    publishCommand(QStringLiteral("SW"), QJsonObject{{"s", code}});
    // For code 5 the live record gets au = 1 at once, before any reply from the device; "M" is
    // then sent, as getMessage sends it.
    if (code == 5) {
        if (SubDataModel *record = mqtt()->liveState(m_device.uuid)) {
            SubDataModel::Values values = record->values();
            values.lastMsg.insert(QStringLiteral("au"), 1);
            record->setValues(values);
        }
    }
    publishCommand(QStringLiteral("M"));
}

void SensorController::deviceUpdate(const QString &key, const QVariant &value, bool closeScreen)
{
    if (key == QLatin1String("deviceName")) {
        const QString name = value.toString();
        if (name.isEmpty() || name == m_device.deviceName)
            return toastNoChange();
    } else if (key == QLatin1String("myIcon")) {
        if (value.toString() == m_device.myIcon)
            return toastNoChange();
    } else if (key == QLatin1String("roomId")) {
        // A roomId is rejected only when it is 0; it is not compared with the current room.
        if (value.toLongLong() == 0)
            return toastNoChange();
    } else {
        // Unknown keys return silently, with no toast and no request.
        return; // no other member can be changed this way
    }

    const QString path =
        m_device.share == 1 ? QStringLiteral("device/device_share_update") : QStringLiteral("device/device_update");
    const QJsonValue jsonValue =
        key == QLatin1String("roomId") ? QJsonValue(value.toLongLong()) : QJsonValue(value.toString());
    const QJsonObject body{{"id", m_device.id}, {"key", key}, {"value", jsonValue}};
    HttpsUtils().post(RequestBodyModel::of(path, body),
                      [this, key, value, closeScreen](const QJsonObject &answer) {
                          Utils::closeAllLoading();
                          Utils::toast(answer.value(QStringLiteral("msg")).toString());
                          // The server's message is toasted before the code is checked, so a
                          // failure still shows its text; only code 200 changes the record.
                          if (answer.value(QStringLiteral("code")).toInt() != 200)
                              return;
                          DeviceModel updated = m_device;
                          if (key == QLatin1String("deviceName"))
                              updated.deviceName = value.toString();
                          else if (key == QLatin1String("myIcon"))
                              updated.myIcon = value.toString();
                          // A roomId change leaves the local record as it is, so setDevice emits
                          // nothing here, while deviceUpdated still carries the new id.
                          setDevice(updated);
                          shareDevice();
                          Q_EMIT deviceUpdated(key, value);
                          if (closeScreen)
                              Navigator::instance()->back(value);
                      },
                      {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}

void SensorController::applyIconResult(const QVariant &result)
{
    // An invalid, null or empty result changes nothing.
    if (!result.isValid() || result.isNull())
        return;
    const QString icon = result.toString();
    if (icon.isEmpty())
        return;
    DeviceModel updated = m_device;
    updated.myIcon = icon;
    setDevice(updated);
    shareDevice();
}

void SensorController::applyRoomResult(const QVariant &result)
{
    if (!result.isValid() || result.isNull())
        return;
    DeviceModel updated = m_device;
    if (result.metaType() == QMetaType::fromType<RoomModel>()) {
        const RoomModel room = result.value<RoomModel>();
        updated.roomId = room.id;
        updated.roomName = room.roomName;
    } else if (result.canConvert<QVariantMap>()) {
        const QVariantMap map = result.toMap();
        // The map may name the id "roomId" or "id", and "roomId" wins when both are present; with
        // no id at all, nothing changes.
        const QVariant id = map.contains(QStringLiteral("roomId")) ? map.value(QStringLiteral("roomId"))
                                                                   : map.value(QStringLiteral("id"));
        if (!id.isValid())
            return;
        updated.roomId = id.toLongLong();
        updated.roomName = map.value(QStringLiteral("roomName")).toString();
    } else {
        return;
    }
    setDevice(updated);
    shareDevice();
}

QString SensorController::coverRunTime(qint64 seconds)
{
    // A negative figure cannot be a running time; it reads as nothing run yet.
    const qint64 total = qMax<qint64>(0, seconds);
    // Worked example: 90061 s gives d = 1, h = 1, m = 1 and s = 1, shown as "1 - 01:01:01"; h and
    // m are computed in doubles and then truncated.
    const qint64 d = total / 86400;
    const qint64 h = qint64(double(total) / 3600.0 - 24.0 * double(d));
    const qint64 m = qint64(double(total) / 60.0 - 60.0 * double(h) - 1440.0 * double(d));
    const qint64 s = (total % 86400) - 60 * m - 3600 * h;
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString hms = two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    return d == 0 ? hms : QString::number(d) + QStringLiteral(" - ") + hms;
}

int SensorController::rssiPerToThree(int rssi)
{
    // RSSI maps linearly onto 0–100, so -100 or lower gives 0 and -50 or higher gives 100; -70
    // gives 60, which is level 3 of the four levels 1 to 4.
    const int q = qBound(0, 2 * (rssi + 100), 100);
    if (q < 25)
        return 1;
    if (q < 50)
        return 2;
    if (q < 75)
        return 3;
    return 4;
}

bool SensorController::isNotEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // -99 counts as no reading; any other number, and any value that does not convert to a number,
    // counts as present.
    return !(ok && number == -99);
}

QString SensorController::offlineVariant(bool ota, bool sleep, bool remoteOffline)
{
    // The flags are checked in a fixed order: ota wins over sleep and sleep wins over
    // remoteOffline; with none set, the result is "offline".
    if (ota)
        return QStringLiteral("ota");
    if (sleep)
        return QStringLiteral("sleep");
    if (remoteOffline)
        return QStringLiteral("remote");
    return QStringLiteral("offline");
}
