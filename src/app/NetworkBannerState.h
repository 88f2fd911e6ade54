#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class HomeController;
class UserController;
class QQmlEngine;
class QJSEngine;

// The home screen's network banner. While the platform reports no network and the broker session
// is not connected, the broker connection state is held at -2; the banner is shown while the
// state is -2, a user is signed in and the device list is not empty. When the network returns,
// the state it had is put back and a session that had ended is reconnected.
class NetworkBannerState : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NetworkBanner)
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The platform reports no network.
    Q_PROPERTY(bool networkOffline READ networkOffline NOTIFY networkOfflineChanged)
public:
    // The broker connection state shown as "network unavailable".
    static constexpr int NetworkUnavailable = -2;

    static NetworkBannerState *instance();
    static NetworkBannerState *create(QQmlEngine *, QJSEngine *);

    // Follows the registered home controller (made again when the registry holds another one).
    void attach(HomeController *home);
    HomeController *home() const { return m_home; }

    bool shown() const { return m_shown; }
    bool networkOffline() const { return m_offline; }
    // The rule: state -2, signed in and at least one device.
    static bool shownFor(int connectState, bool signedIn, int deviceCount);

    // The platform's reachability (true: a network is there).
    Q_INVOKABLE void onReachabilityChanged(bool online);
    // Follows the platform's network information where a backend is available; loading it takes
    // a while (it may ask the system bus), so the frame calls this after its first frame.
    void watchPlatformNetwork();
    // Tests keep the platform's reports out.
    static void setWatchPlatformNetwork(bool watch);

Q_SIGNALS:
    void shownChanged();
    void networkOfflineChanged();

private:
    NetworkBannerState() = default;
    void followRegisteredHome();
    void applyNetworkState();
    void updateShown();

    QPointer<HomeController> m_home;
    QPointer<UserController> m_user;
    bool m_shown = false;
    bool m_offline = false;
    bool m_applyingNetwork = false;
    bool m_watching = false;
    int m_stateBeforeOffline = -1;
};
