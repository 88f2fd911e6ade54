#pragma once

#include "cloud/DeviceModel.h"
#include "cloud/HomeModel.h"
#include "cloud/RoomModel.h"
#include "controls/EasyRefreshController.h"
#include "core/CommonController.h"
#include "core/RegisteredSingleton.h"
#include "home/DeviceListModel.h"
#include "home/RoomListModel.h"
#include "messaging/MQTTState.h"
#include "messaging/SubDataModel.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>


class UserController;

// A device-list answer body, decoded: the devices, the rooms (the all-devices room first), the
// homes (only when the answer lists some) and the two counters.
struct HomeListData
{
    QList<DeviceModel> devices;
    QList<RoomModel> rooms;
    bool hasHomes = false;
    QList<HomeModel> homes;
    HomeMsgModel counters;

    // A member of the wrong type anywhere fails the whole body.
    static Result<HomeListData> fromJson(const QJsonObject &body, const QString &allRoomsName);
};

// The hub of the home screen and of every device screen. It loads the signed-in user's device
// list (the store copy first, the cloud when asked or when the copy is empty), turns the answer
// into devices, rooms, room tabs, homes and two counters, seeds one live-state record per device
// in its device message state and has that state subscribe the devices' topics. It follows the
// user's signed-in flag to start and stop the broker session, opens device screens, sends the home
// card's power command. The tray, the window's events and the network banner belong to the
// application frame (app/WindowController, app/NetworkBannerState); the screen's layout rules to
// HomeLayout.
//
// Device controllers find this instance in the registry and publish and read through `mqtt`, which
// is the controller's own device message state (`mqttState` of the common controller, made at
// construction): the one that is ever connected.
class HomeController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    // QML reads the registered instance by the class name.
    QML_SINGLETON
    // All devices of the user, in the order of the answer (role "device" and a few of its fields).
    Q_PROPERTY(DeviceListModel *deviceList READ deviceList CONSTANT)
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceListChanged)
    Q_PROPERTY(QVariantList homeList READ homeList NOTIFY homeListChanged)
    // The all-devices room first, then the rooms of the answer (role "room", its id, name, tab key).
    Q_PROPERTY(RoomListModel *roomList READ roomList CONSTANT)
    // [{"text", "key"}] in roomList order.
    Q_PROPERTY(QVariantList roomTabs READ roomTabs NOTIFY roomTabsChanged)
    Q_PROPERTY(HomeTabController *tabRoomController READ tabRoomController NOTIFY tabRoomControllerChanged)
    Q_PROPERTY(EasyRefreshController *refreshController READ refreshController NOTIFY refreshControllerChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(int shareMeCount READ shareMeCount NOTIFY shareMeCountChanged)
    Q_PROPERTY(MQTTState *mqtt READ mqtt CONSTANT)
    // Stands in for a device that has no live-state record yet: offline, nothing received.
    Q_PROPERTY(SubDataModel *emptyLiveState READ emptyLiveState CONSTANT)
    // Moves when live-state records are added (once per load for all its seeds). Cards follow this
    // number and look their record up with liveStateOf: reading the map itself converts all of it.
    Q_PROPERTY(int liveStatesRevision READ liveStatesRevision NOTIFY liveStatesRevisionChanged)
public:
    static HomeController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<HomeController>(); }
    // The store key of the cached device-list answer.
    static constexpr const char *storeKey = "deviceList";
    // Not default-constructible: QML would make its own instance of a default-constructible
    // singleton type instead of asking create() for the registered one.
    explicit HomeController(QObject *parent);
    ~HomeController() override;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // --- state ---
    DeviceListModel *deviceList() const { return m_deviceListModel; }
    const QList<DeviceModel> &devices() const { return m_devices; }
    int deviceCount() const { return int(m_devices.size()); }
    QVariantList homeList() const { return m_homeListVar; }
    const QList<HomeModel> &homes() const { return m_homes; }
    RoomListModel *roomList() const { return m_roomListModel; }
    const QList<RoomModel> &rooms() const { return m_rooms; }
    QVariantList roomTabs() const { return m_roomTabs; }
    HomeTabController *tabRoomController();
    EasyRefreshController *refreshController() const { return m_refreshController; }
    int unreadCount() const { return m_unreadCount; }
    int shareMeCount() const { return m_shareMeCount; }
    MQTTState *mqtt() const { return m_mqtt; }
    SubDataModel *emptyLiveState() const { return m_emptyLiveState; }
    int liveStatesRevision() const { return m_liveStatesRevision; }
    // The device's live-state record, or emptyLiveState while it has none.
    Q_INVOKABLE SubDataModel *liveStateOf(const QString &uuid) const;

    // When a power-switch card's PC load figures last arrived (seconds) and the figures
    // [CPU load, RAM load, disk list]; kept for the PC switch screens, not observable.
    Q_INVOKABLE qint64 loadSeenAt(const QString &uuid) const { return m_loadSeenAt.value(uuid, 0); }
    Q_INVOKABLE void setLoadSeenAt(const QString &uuid, qint64 seconds) { m_loadSeenAt.insert(uuid, seconds); }
    Q_INVOKABLE QVariantList loadSummary(const QString &uuid) const { return m_loadSummary.value(uuid); }
    Q_INVOKABLE void setLoadSummary(const QString &uuid, const QVariantList &summary)
    {
        m_loadSummary.insert(uuid, summary);
    }

    // --- loading ---
    // Store copy first (unless force), the cloud when forced or when the list is still empty, then
    // the live-state seeds and the subscription. done receives the result code (200: success).
    void getDataList(bool force, std::function<void(int code)> done);
    Q_INVOKABLE void getDataList(bool force = false) { getDataList(force, {}); }
    void getCacheData();
    // Formats a device-list answer body. A body whose devices, rooms, homes or counters do not
    // decode changes nothing and answers false.
    bool formatHomeListData(const QJsonObject &body);
    Q_INVOKABLE bool formatHomeListData(const QVariantMap &body)
    {
        return formatHomeListData(QJsonObject::fromVariantMap(body));
    }

    // --- session ---
    void listenOfficeServer();
    void versionCheck();
    // The application-update check, once it exists, is handed in here.
    static void setVersionCheck(std::function<void()> check);

    // --- devices ---
    // The devices of a room tab: all of them for "roomtab_0_", otherwise those whose roomId is the
    // tab's room id, in deviceList order (RoomDevicesModel gives them to the screens).
    int deviceCountOfTab(const QString &key) const;
    QList<DeviceModel> devicesOfRoomTab(const QString &key) const;
    // "roomtab_" + id + "_".
    Q_INVOKABLE static QString roomTabKey(qint64 roomId);
    // The number between the first and the second "_"; -1 when it is not a number.
    Q_INVOKABLE static qint64 roomIdOfTabKey(const QString &key);
    // Replaces the listed device that has the record's id (a rename or a new icon shows at once).
    void updateDevice(const DeviceModel &device);
    Q_INVOKABLE QVariant deviceById(qint64 id) const;

    // Opens the device's screen by its type; other types open nothing. Answers the route opened.
    Q_INVOKABLE QString toDevicePage(const DeviceModel &device);
    Q_INVOKABLE static QString routeOfType(const QString &type);
    // The home card's power command: "SW" with the code, then the state request "M".
    Q_INVOKABLE void computerAction(const DeviceModel &device, int code);

    // --- the home card's kind block ---
    // The kind block of a product type: a QML file of the module named in the table, found by
    // file name, or one registered for the type (device kinds and tests). Empty: no block.
    Q_INVOKABLE static QUrl homeBlockUrl(const QString &type);
    // Whether the block of the type also receives the home controller ("controller").
    Q_INVOKABLE static bool homeBlockTakesController(const QString &type);
    Q_INVOKABLE static void registerHomeBlock(const QString &type, const QUrl &url);

    // --- the application frame ---
    // The window whose next frame the broker session's start waits for (the tray, the window's
    // events and the network banner are the application frame's).
    void attachWindow(QQuickWindow *window);
    // Starts the broker session with the signed-in user's credentials.
    void connectOffice();

Q_SIGNALS:
    void deviceListChanged();
    void homeListChanged();
    void roomTabsChanged();
    void tabRoomControllerChanged();
    void refreshControllerChanged();
    void unreadCountChanged();
    void shareMeCountChanged();
    void liveStatesRevisionChanged();
    // A getDataList run ended with this code.
    void dataListLoaded(int code);

private:
    // Asks the cloud for the list and formats a successful answer into the lists and the store.
    void _getNetData(std::function<void(int code)> done);
    UserController *user() const;
    bool signedIn() const;
    void seedAndSubscribe();
    void finishRefreshLater(int ms, bool success);
    // Runs the work once the window has drawn its next frame (at once without a shown window), so
    // that it does not hold that frame back.
    void afterNextFrame(std::function<void()> work);
    void liveStatesAdded();
    // Sign-out: the lists, counters and topics of the account go.
    void clearAccountLists();

    QList<DeviceModel> m_devices;
    QList<HomeModel> m_homes;
    QList<RoomModel> m_rooms;
    DeviceListModel *m_deviceListModel = nullptr;
    QVariantList m_homeListVar;
    RoomListModel *m_roomListModel = nullptr;
    QVariantList m_roomTabs;
    QPointer<HomeTabController> m_tabRoomController;
    QPointer<EasyRefreshController> m_refreshController;
    int m_unreadCount = 0;
    int m_shareMeCount = 0;
    QHash<QString, qint64> m_loadSeenAt;
    QHash<QString, QVariantList> m_loadSummary;

    // The one device message state of the application; device controllers use it.
    MQTTState *m_mqtt = nullptr;
    SubDataModel *m_emptyLiveState = nullptr;
    mutable QPointer<UserController> m_user;
    bool m_listening = false;
    // Moves at every sign-in and sign-out.
    int m_session = 0;
    int m_liveStatesRevision = 0;
    bool m_seeding = false;
    bool m_seedAdded = false;

    QPointer<QQuickWindow> m_window;
};
