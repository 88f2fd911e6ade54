/*
 * Decides whether the offline banner shows, and mirrors platform reachability into the MQTT
 * connect state. attach follows the home controller's broker, its device list and the user's
 * sign-in; updateShown recomputes the shown flag from those. When the platform reports offline,
 * applyNetworkState saves the broker state and sets NetworkUnavailable. When it comes back, the
 * saved state is restored, and a disconnected, signed-in session reconnects.
 */
#include "app/NetworkBannerState.h"

#include "account/UserController.h"
#include "core/ControllerRegistry.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"

#include <QJSEngine>
#include <QNetworkInformation>

namespace {
bool &watchEnabled()
{
    // A process-wide switch, read each time watchPlatformNetwork runs until the watch has started.
    static bool watch = true;
    return watch;
}
} // namespace

NetworkBannerState *NetworkBannerState::instance()
{
    // Created once and never deleted. create hands this same object to QML with C++ ownership, so
    // the engine does not delete it.
    static NetworkBannerState *state = new NetworkBannerState;
    return state;
}

NetworkBannerState *NetworkBannerState::create(QQmlEngine *, QJSEngine *)
{
    NetworkBannerState *state = instance();
    state->followRegisteredHome();
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void NetworkBannerState::followRegisteredHome()
{
    if (!m_home)
        attach(ControllerRegistry::instance().find<HomeController>());
}

void NetworkBannerState::attach(HomeController *home)
{
    if (m_home == home)
        return;
    // Connections to the previous home, its broker and the user are dropped before new ones are
    // made, so no handler runs twice.
    if (m_home)
        disconnect(m_home, nullptr, this, nullptr);
    if (m_home)
        disconnect(m_home->mqtt(), nullptr, this, nullptr);
    if (m_user)
        disconnect(m_user, nullptr, this, nullptr);
    m_home = home;
    // The user controller is looked up again on every attach and may be null.
    m_user = ControllerRegistry::instance().find<UserController>();
    if (m_home) {
        connect(m_home->mqtt(), &MQTTClass::mqttConnectStateChanged, this, [this] {
            applyNetworkState();
            updateShown();
        });
        connect(m_home, &HomeController::deviceListChanged, this, &NetworkBannerState::updateShown);
        connect(m_home, &QObject::destroyed, this, &NetworkBannerState::updateShown);
    }
    if (m_user)
        connect(m_user, &UserController::signedInChanged, this, &NetworkBannerState::updateShown);
    applyNetworkState();
    updateShown();
}

bool NetworkBannerState::shownFor(int connectState, bool signedIn, int deviceCount)
{
    // All three conditions must hold: offline, signed in, with 2 devices shows the banner; with no
    // devices it stays hidden.
    return connectState == NetworkUnavailable && signedIn && deviceCount > 0;
}

void NetworkBannerState::updateShown()
{
    const bool shown =
        m_home && shownFor(m_home->mqtt()->mqttConnectState(), m_user && m_user->signedIn(), m_home->deviceCount());
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void NetworkBannerState::applyNetworkState()
{
    // m_applyingNetwork blocks re-entry. setMqttConnectState emits mqttConnectStateChanged, whose
    // handler calls this method again.
    if (m_applyingNetwork || !m_offline || !m_home)
        return;
    MQTTState *mqtt = m_home->mqtt();
    const int state = mqtt->mqttConnectState();
    // A connected session (a broker on this machine, or a message that just arrived) proves
    // there is a way out; provisioning keeps its own state.
    if (state == MQTTClass::Connected || state == NetworkUnavailable || state == MQTTClass::Provisioning)
        return;
    // The state is saved so that coming back online can restore it. For example, Disconnected then
    // also triggers connectOffice.
    m_stateBeforeOffline = state;
    m_applyingNetwork = true;
    mqtt->setMqttConnectState(NetworkUnavailable);
    m_applyingNetwork = false;
}

void NetworkBannerState::onReachabilityChanged(bool online)
{
    followRegisteredHome();
    if (m_offline == !online)
        return;
    m_offline = !online;
    Q_EMIT networkOfflineChanged();
    if (m_offline) {
        applyNetworkState();
        updateShown();
        return;
    }
    if (!m_home)
        return;
    MQTTState *mqtt = m_home->mqtt();
    // Any state other than NetworkUnavailable means the broker state changed while offline, and it
    // is left as it is.
    if (mqtt->mqttConnectState() != NetworkUnavailable)
        return;
    m_applyingNetwork = true;
    mqtt->setMqttConnectState(m_stateBeforeOffline);
    m_applyingNetwork = false;
    updateShown();
    if (m_stateBeforeOffline == MQTTClass::Disconnected && m_user && m_user->signedIn())
        m_home->connectOffice();
}

void NetworkBannerState::setWatchPlatformNetwork(bool watch)
{
    watchEnabled() = watch;
}

void NetworkBannerState::watchPlatformNetwork()
{
    if (m_watching || !watchEnabled())
        return;
    m_watching = true;
    // m_watching is already set, so a failed backend load is not retried.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this](QNetworkInformation::Reachability r) {
        // Unknown reachability is ignored. Disconnected counts as offline, and every other known
        // state counts as online.
        if (r != QNetworkInformation::Reachability::Unknown)
            onReachabilityChanged(r != QNetworkInformation::Reachability::Disconnected);
    });
    // reachabilityChanged only fires on changes, so a disconnected state already present at start
    // is applied here.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        onReachabilityChanged(false);
}
