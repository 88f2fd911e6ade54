/*
 * Runs the home screen. It loads the account's device, room and home lists from the store copy and
 * the network, decodes them in one go, and then rebuilds the room tabs, the device list model and
 * the counters. After a successful load it seeds one live-state record per device and subscribes
 * the device topics on the broker. Sign-in changes bump a session number that drops late answers,
 * and signing out clears every list. Kind-specific routes and home blocks are resolved through
 * DeviceKinds, and registerHomeBlock can override a block.
 */
#include "home/HomeController.h"

#include "home/DeviceKind.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "core/PlatformUtils.h"
#include "messaging/MQTTState.h"
#include "messaging/SubDataModel.h"

#include <QEvent>
#include <QJsonArray>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

namespace {

// A process-wide version check set through setVersionCheck; it stays empty until set.
std::function<void()> &versionCheckHook()
{
    static std::function<void()> hook;
    return hook;
}

// Home blocks registered by product type, which take precedence over a kind's own block.
QHash<QString, QUrl> &registeredBlocks()
{
    static QHash<QString, QUrl> blocks;
    return blocks;
}

// A JSON length: a list's size; anything else counts as no entries.
bool hasEntries(const QJsonObject &body, const char *key)
{
    // A list with no entries counts the same as a missing key.
    const QJsonValue v = body.value(QLatin1String(key));
    return v.isArray() && !v.toArray().isEmpty();
}

template<typename T>
QVariantList toVariantList(const QList<T> &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const T &item : list)
        out.append(QVariant::fromValue(item));
    return out;
}

} // namespace

HomeController::HomeController(QObject *parent)
    : CommonController(parent)
    , m_mqtt(new MQTTState(this))
    , m_emptyLiveState(new SubDataModel(QString(), this))
{
    m_deviceListModel = new DeviceListModel(this);
    m_roomListModel = new RoomListModel(this);
    // Room id 0 stands for the "all devices" room and tab, both before and after any load.
    m_rooms = {RoomModel{0, LocaleState::tr(QStringLiteral("全部"))}};
    m_roomListModel->setRooms(m_rooms);
    m_roomTabs = {QVariantMap{{QStringLiteral("text"), LocaleState::tr(QStringLiteral("全部"))},
                              {QStringLiteral("key"), roomTabKey(0)}}};
    m_refreshController = new EasyRefreshController(this);
    // New broker records are passed to observers through the revision counter.
    connect(mqtt(), &MQTTClass::liveStatesChanged, this, &HomeController::liveStatesAdded);
}

HomeController::~HomeController() = default;

UserController *HomeController::user() const
{
    // Looked up lazily and cached, so a registry without a user controller is asked again on the
    // next call.
    if (!m_user)
        m_user = ControllerRegistry::instance().find<UserController>();
    return m_user;
}

bool HomeController::signedIn() const
{
    UserController *u = user();
    return u && u->signedIn();
}

// ---- lifecycle --------------------------------------------------------------------------------

void HomeController::onInit()
{
    CommonController::onInit();
}

// Starts the session and its sign-in watch first, then runs the version check.
void HomeController::onReady()
{
    CommonController::onReady();
    listenOfficeServer();
    versionCheck();
    // The window is shown by the application frame, which also handles its events and the tray.
}

void HomeController::onClose()
{
    CommonController::onClose();
    // Both helpers are handed to deleteLater; the pointers keep pointing at them until they go.
    if (m_refreshController)
        m_refreshController->deleteLater();
    if (m_tabRoomController)
        m_tabRoomController->deleteLater();
}

HomeTabController *HomeController::tabRoomController()
{
    // Made on first use with one page per current tab and the first tab selected.
    if (!m_tabRoomController)
        m_tabRoomController = new HomeTabController(int(m_roomTabs.size()), 0, this);
    return m_tabRoomController;
}

// ---- session ----------------------------------------------------------------------------------

void HomeController::connectOffice()
{
    // Does nothing while no user controller is registered.
    if (UserController *u = user())
        mqtt()->connectOfficeServer(u->userInfo().authKey, u->userInfo().authSecret);
}

void HomeController::afterNextFrame(std::function<void()> work)
{
    // Without a visible Quick window the work runs at once.
    auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.data());
    if (!quickWindow || !quickWindow->isVisible()) {
        work();
        return;
    }
    // A queued, single-shot connection runs the work once, after the next frame has been swapped;
    // update() asks for that frame so the work is not held up waiting.
    connect(quickWindow, &QQuickWindow::frameSwapped, this, std::move(work),
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    quickWindow->update();
}

void HomeController::attachWindow(QQuickWindow *window)
{
    m_window = window;
}

void HomeController::listenOfficeServer()
{
    UserController *u = user();
    if (u && u->signedIn()) {
        if (u->userInfo().uid != 0) {
            // The store copy is shown first; starting the broker session (TLS set-up) waits for
            // the window's next frame, so that it does not hold that frame back. Subscriptions
            // wait for the connection anyway.
            getDataList(false);
            afterNextFrame([this] { connectOffice(); });
        } else {
            // A signed-in state with uid 0 is dropped, so the session is treated as signed out.
            u->removeSignInInfo();
        }
    }
    // The sign-in watch is connected only once, however often this runs, and only when a user
    // controller exists.
    if (!u || m_listening)
        return;
    m_listening = true;
    connect(u, &UserController::signedInChanged, this, [this] {
        UserController *u = user();
        if (!u)
            return;
        // Answers to requests of the previous session are dropped from here on.
        ++m_session;
        if (u->signedIn()) {
            connectOffice();
            getDataList(true);
        } else {
            mqtt()->stopOfficeServer();
            clearAccountLists();
        }
    });
}

void HomeController::clearAccountLists()
{
    // The next account to sign in must see nothing of this one: not while its own list is on the
    // way, not when that load fails, and its broker session must not subscribe these topics.
    formatHomeListData(QJsonObject{});
    if (!m_homes.isEmpty()) {
        m_homes.clear();
        m_homeListVar.clear();
        Q_EMIT homeListChanged();
    }
    m_loadSeenAt.clear();
    m_loadSummary.clear();
    mqtt()->setTopics({});
}

void HomeController::setVersionCheck(std::function<void()> check)
{
    versionCheckHook() = std::move(check);
}

void HomeController::versionCheck()
{
    // The check runs only on Android, Linux and Windows, and only when a hook is set.
    if (!(PlatformUtils::isAndroid() || PlatformUtils::isLinux() || PlatformUtils::isWindows()))
        return;
    if (versionCheckHook())
        versionCheckHook()();
}

// ---- loading ----------------------------------------------------------------------------------

void HomeController::finishRefreshLater(int ms, bool success)
{
    // The indicator of the moment it ends: the tabs may have been rebuilt meanwhile.
    QTimer::singleShot(ms, this, [this, success] {
        if (m_refreshController)
            m_refreshController->finishRefresh(success);
    });
}

void HomeController::getDataList(bool force, std::function<void(int)> done)
{
    // The caller's callback runs before dataListLoaded is emitted.
    auto finish = [this, done](int code) {
        if (done)
            done(code);
        Q_EMIT dataListLoaded(code);
    };
    // Signed out: the stored copy is removed and the load reports 200, with the pull indicator
    // ending a second later.
    if (!signedIn()) {
        m_cache->remove(QString::fromLatin1(storeKey));
        finishRefreshLater(1000, true);
        finish(200);
        return;
    }
    // Without force, the stored copy is shown first and the network reply replaces it.
    if (!force)
        getCacheData();
    auto afterLoad = [this, finish](int code) {
        if (code == 200)
            seedAndSubscribe();
        finishRefreshLater(200, code == 200);
        finish(code);
    };
    // The network is asked only when forced or when nothing is in the list yet; otherwise the
    // current list is reseeded and resubscribed as if it had just loaded.
    if (force || m_devices.isEmpty()) {
        _getNetData(afterLoad);
        return;
    }
    afterLoad(200);
}

void HomeController::liveStatesAdded()
{
    // While seeding, additions are only noted, so the revision is bumped once at the end.
    if (m_seeding) {
        m_seedAdded = true;
        return;
    }
    ++m_liveStatesRevision;
    Q_EMIT liveStatesRevisionChanged();
}

SubDataModel *HomeController::liveStateOf(const QString &uuid) const
{
    if (SubDataModel *record = mqtt()->liveState(uuid))
        return record;
    return m_emptyLiveState;
}

void HomeController::seedAndSubscribe()
{
    QStringList topics;
    const UserController *u = user();
    // The user's own client topic is always first, and it uses uid 0 when no user controller
    // exists.
    topics << QStringLiteral("user/") + QString::number(u ? u->userInfo().uid : 0) + QStringLiteral("/client");
    m_seeding = true;
    for (const DeviceModel &d : std::as_const(m_devices)) {
        // Each record is seeded from the device list's fields, with "init" 0.
        const QJsonObject seed{{"init", 0},
                               {"onStatus", d.onStatus},
                               {"sleepStatus", d.sleepStatus},
                               {"otaStatus", d.otaStatus},
                               {"lastMsg", d.lastMsg},
                               {"lastTime", d.lastTime}};
        mqtt()->putLiveState(d.uuid, seed);
        if (!d.serverTopic.isEmpty())
            topics << d.serverTopic;
    }
    m_seeding = false;
    // The observers of the records hear of the new ones once, not once per device.
    if (m_seedAdded) {
        m_seedAdded = false;
        liveStatesAdded();
    }
    // Replaces the whole topic list before subscribing, so topics of devices no longer listed are
    // not subscribed again.
    mqtt()->setTopics(topics);
    mqtt()->officeSubscribeTopic();
}

void HomeController::getCacheData()
{
    const QJsonValue stored = m_cache->readJson(QString::fromLatin1(storeKey));
    // A stored value that is not a non-empty object is ignored.
    if (stored.isObject() && !stored.toObject().isEmpty())
        formatHomeListData(stored.toObject());
}

void HomeController::_getNetData(std::function<void(int)> done)
{
    // The session is captured when the request is sent and compared when the answer arrives.
    const int session = m_session;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("device/device_list_v2"), QJsonObject{}),
                      [this, done, session](const QJsonObject &answer) {
                          if (session != m_session) {
                              // Asked for an account that has signed out since: its list must not come back.
                              if (done)
                                  done(203);
                              return;
                          }
                          // An answer without a numeric code counts as 500.
                          int code = answer.value(QStringLiteral("code")).toInt(500);
                          const QJsonValue body = answer.value(QStringLiteral("body"));
                          // An empty map is no list: taking it would wipe the devices off the screen.
                          if (code == 200 && body.isObject() && !body.toObject().isEmpty()) {
                              if (formatHomeListData(body.toObject()))
                                  m_cache->writeJson(QString::fromLatin1(storeKey), body);
                              else
                                  code = 500; // an answer that does not decode is kept out of the store
                          }
                          if (done)
                              done(code);
                      },
                      {.context = this});
}

Result<HomeListData> HomeListData::fromJson(const QJsonObject &body, const QString &allRoomsName)
{
    // Each list is decoded only when its key holds a non-empty array, and a failure in any of them
    // fails the whole body.
    HomeListData data;
    if (hasEntries(body, "deviceList")) {
        auto decoded = DeviceModel::listFromJson(body.value(QStringLiteral("deviceList")));
        if (!decoded)
            return Result<HomeListData>::failure(decoded.error());
        data.devices = std::move(decoded).value();
    }
    data.rooms = {RoomModel{0, allRoomsName}};
    if (hasEntries(body, "roomList")) {
        auto decoded = RoomModel::listFromJson(body.value(QStringLiteral("roomList")));
        if (!decoded)
            return Result<HomeListData>::failure(decoded.error());
        data.rooms.append(decoded.value());
    }
    if (hasEntries(body, "homeList")) {
        auto decoded = HomeModel::listFromJson(body.value(QStringLiteral("homeList")));
        if (!decoded)
            return Result<HomeListData>::failure(decoded.error());
        // hasHomes stays false for an empty or missing list, so the caller keeps the homes it had.
        data.hasHomes = true;
        data.homes = std::move(decoded).value();
    }
    // The counters are decoded from the whole body whether or not any list is present.
    auto counters = HomeMsgModel::fromJson(body);
    if (!counters)
        return Result<HomeListData>::failure(counters.error());
    data.counters = counters.value();
    return data;
}

bool HomeController::formatHomeListData(const QJsonObject &body)
{
    // Everything is decoded first, so that a malformed answer changes nothing.
    Result<HomeListData> decoded = HomeListData::fromJson(body, LocaleState::tr(QStringLiteral("全部")));
    // A failure returns false before any member is touched.
    if (!decoded)
        return false;
    HomeListData data = std::move(decoded).value();
    QList<DeviceModel> devices = std::move(data.devices);
    QList<RoomModel> rooms = std::move(data.rooms);
    const HomeMsgModel counters = data.counters;

    m_rooms = std::move(rooms);
    m_roomListModel->setRooms(m_rooms);

    // The tabs come before the devices, so that room pages are made before they fill. The room
    // that was selected stays selected when it is still there.
    QString selectedKey;
    // Example: tabs all, room 7 and room 9 with index 1 selected give the key "roomtab_7_". If the
    // new rooms are all, 9 and 7, that key is found at position 2 and stays selected; a key that
    // is gone falls back to 0.
    if (m_tabRoomController) {
        const int i = m_tabRoomController->index();
        if (i >= 0 && i < m_roomTabs.size())
            selectedKey = m_roomTabs.at(i).toMap().value(QStringLiteral("key")).toString();
    }
    QVariantList tabs;
    int selected = 0;
    for (const RoomModel &room : std::as_const(m_rooms)) {
        const QString key = roomTabKey(room.id);
        if (key == selectedKey)
            selected = int(tabs.size());
        tabs.append(QVariantMap{{QStringLiteral("text"), room.roomName}, {QStringLiteral("key"), key}});
    }
    // Unchanged tabs keep their pages (and what the user scrolled to).
    if (tabs != m_roomTabs) {
        m_roomTabs = tabs;
        Q_EMIT roomTabsChanged();
    }
    HomeTabController *oldTabs = m_tabRoomController;
    // The tab and refresh controllers are always replaced, and the old ones are deleted later,
    // after the change signals, so views can rebind before they go.
    m_tabRoomController = new HomeTabController(int(m_roomTabs.size()), selected, this);
    EasyRefreshController *oldRefresh = m_refreshController;
    m_refreshController = new EasyRefreshController(this);
    Q_EMIT tabRoomControllerChanged();
    Q_EMIT refreshControllerChanged();
    if (oldTabs)
        oldTabs->deleteLater();
    if (oldRefresh)
        oldRefresh->deleteLater();

    m_devices = std::move(devices);
    // The list model is given the new list after the tabs, and it updates rows in place when the
    // ids and their order are unchanged.
    m_deviceListModel->setDevices(m_devices);
    Q_EMIT deviceListChanged();

    if (data.hasHomes) {
        m_homes = std::move(data.homes);
        m_homeListVar = toVariantList(m_homes);
        Q_EMIT homeListChanged();
    }

    // The counters are only announced when they change.
    if (m_unreadCount != counters.noReadMsgCount) {
        m_unreadCount = counters.noReadMsgCount;
        Q_EMIT unreadCountChanged();
    }
    if (m_shareMeCount != counters.sharMeDeviceCount) {
        m_shareMeCount = counters.sharMeDeviceCount;
        Q_EMIT shareMeCountChanged();
    }
    return true;
}

// ---- devices ----------------------------------------------------------------------------------

QString HomeController::roomTabKey(qint64 roomId)
{
    // Room 7 gives "roomtab_7_"; the trailing underscore lets roomIdOfTabKey find where the id
    // ends.
    return QStringLiteral("roomtab_") + QString::number(roomId) + QLatin1Char('_');
}

qint64 HomeController::roomIdOfTabKey(const QString &key)
{
    // Parses the text between the first and second underscores; a key without a second underscore,
    // or whose middle is not a number, gives -1.
    const qsizetype first = key.indexOf(QLatin1Char('_'));
    const qsizetype second = first < 0 ? -1 : key.indexOf(QLatin1Char('_'), first + 1);
    if (second < 0)
        return -1;
    bool ok = false;
    const qint64 id = key.mid(first + 1, second - first - 1).toLongLong(&ok);
    return ok ? id : -1;
}

QList<DeviceModel> HomeController::devicesOfRoomTab(const QString &key) const
{
    // The all-rooms key returns every device, even those in no listed room.
    if (key == roomTabKey(0))
        return m_devices;
    // The id is matched against each device's room id as it stands, including -1.
    const qint64 roomId = roomIdOfTabKey(key);
    QList<DeviceModel> out;
    for (const DeviceModel &d : m_devices) {
        if (d.roomId == roomId)
            out.append(d);
    }
    return out;
}

int HomeController::deviceCountOfTab(const QString &key) const
{
    if (key == roomTabKey(0))
        return int(m_devices.size());
    const qint64 roomId = roomIdOfTabKey(key);
    return int(std::count_if(m_devices.cbegin(), m_devices.cend(),
                             [roomId](const DeviceModel &d) { return d.roomId == roomId; }));
}

void HomeController::updateDevice(const DeviceModel &device)
{
    // Matched by id; an unknown id or an identical record changes nothing and emits nothing.
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).id == device.id) {
            if (m_devices.at(i) == device)
                return;
            m_devices[i] = device;
            m_deviceListModel->setDevice(int(i), device);
            Q_EMIT deviceListChanged();
            return;
        }
    }
}

QVariant HomeController::deviceById(qint64 id) const
{
    for (const DeviceModel &d : m_devices) {
        if (d.id == id)
            return QVariant::fromValue(d);
    }
    // An invalid variant when no device has this id.
    return {};
}

QString HomeController::routeOfType(const QString &type)
{
    const DeviceKind *kind = DeviceKinds::find(type);
    // An empty route for a product type with no installed kind.
    return kind ? kind->route : QString();
}

QString HomeController::toDevicePage(const DeviceModel &device)
{
    const QString route = routeOfType(device.type);
    if (!route.isEmpty())
        Navigator::instance()->open(route, QVariant::fromValue(device), Navigator::ResultCallback());
    return route;
}

void HomeController::computerAction(const DeviceModel &device, int code)
{
    // A device without a client topic gets nothing sent.
    if (device.clientTopic.isEmpty())
        return;
    // Two messages in this order on the device's client topic: the switch command with the
    // caller's code, then "M". Each carries a "tk" computed with its own command name.
    mqtt()->officePublishJson(
        device.clientTopic,
        QJsonObject{{"c", "SW"}, {"s", code}, {"tk", getTK(device.token, device.productName, QStringLiteral("SW"))}});
    mqtt()->officePublishJson(
        device.clientTopic,
        QJsonObject{{"c", "M"}, {"tk", getTK(device.token, device.productName, QStringLiteral("M"))}});
}

// ---- kind blocks ------------------------------------------------------------------------------

void HomeController::registerHomeBlock(const QString &type, const QUrl &url)
{
    // A later registration for the same type replaces the earlier one.
    registeredBlocks().insert(type, url);
}

QUrl HomeController::homeBlockUrl(const QString &type)
{
    // A registered block wins over the kind's own block; an unknown type with no registration
    // gives an empty URL.
    if (registeredBlocks().contains(type))
        return registeredBlocks().value(type);
    const DeviceKind *kind = DeviceKinds::find(type);
    return kind ? kind->homeBlock : QUrl();
}

bool HomeController::homeBlockTakesController(const QString &type)
{
    const DeviceKind *kind = DeviceKinds::find(type);
    // Decided by the kind alone, even when a registered block overrides the kind's URL.
    return kind && kind->blockTakesController;
}
