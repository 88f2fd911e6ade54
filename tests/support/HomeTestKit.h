#pragma once

// Shared pieces of the home and device-administration tests: fixtures, a session body, the command
// token, and a real broker with a watcher that hears every command sent to a device.

#include "LocalBroker.h"

#include "TestSupport.h"
#include "account/UserController.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/Navigator.h"
#include "messaging/MQTTState.h"
#include "messaging/MqttClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace homekit {

inline QJsonObject readFixture(const QString &name)
{
    QFile f(TestSupport::fixture(QStringLiteral("home/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline QJsonObject userBody(qint64 uid = 7)
{
    return QJsonObject{{"uid", uid},
                       {"nickname", "n"},
                       {"token", "session-token"},
                       {"auth", QJsonObject{{"user", "broker-u"}, {"pass", "broker-p"}}}};
}

// The start of each test: an empty store, no toast, the navigator at its root and a registry that
// holds only a signed-in user (uid 7), answered (null when the session refused the record).
inline UserController *freshSignedInUser()
{
    CacheUtils::instance()->clear();
    ToastLayer::instance()->hideToast();
    Navigator::instance()->reset();
    auto &registry = ControllerRegistry::instance();
    registry.reset();
    registry.setFrameScheduler([](std::function<void()>) {});
    auto *user = registry.put<UserController>(new UserController(nullptr), true);
    return user->updateUserInfo(userBody(7)) ? user : nullptr;
}

inline QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A mosquitto of the test's own with an application account and a watcher that hears every
// command on the devices' client topics (with its QoS and retain flag).
class CommandWatch
{
public:
    struct Heard
    {
        QString topic;
        QJsonObject message;
        int qos = 0;
        bool retained = false;
    };

    QString start()
    {
        QString err = m_broker.prepare({{"broker-u", "broker-p", {"topic readwrite su/#", "topic read user/#"}},
                                        {"watch", "watch-pass", {"topic read su/#"}}});
        if (!err.isEmpty())
            return err;
        err = m_broker.start();
        if (!err.isEmpty())
            return err;
        MqttClient::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = m_broker.port();
        o.caFile = m_broker.caFile();
        o.userName = QStringLiteral("watch");
        o.password = QStringLiteral("watch-pass");
        o.clientId = QStringLiteral("command-watcher");
        m_watcher = std::make_unique<MqttClient>(o);
        QObject::connect(m_watcher.get(), &MqttClient::messageReceived, m_watcher.get(),
                         [this](const QString &topic, const QByteArray &payload, int qos, bool retained) {
                             heard.append({topic, QJsonDocument::fromJson(payload).object(), qos, retained});
                         });
        m_watcher->open();
        if (!QTest::qWaitFor([this] { return m_watcher->isConnected(); }, 10000))
            return QStringLiteral("the watcher did not connect");
        QSignalSpy subscribed(m_watcher.get(), &MqttClient::subscribed);
        if (!m_watcher->subscribe({QStringLiteral("su/+/+/client")}, 1) || !subscribed.wait(5000))
            return QStringLiteral("the watcher did not subscribe");
        return {};
    }

    // Connects a device message state as the application does.
    bool connect(MQTTState *state)
    {
        Config::set(QStringLiteral("caFile"), m_broker.caFile());
        state->setHost(QStringLiteral("127.0.0.1"));
        state->setPort(m_broker.port());
        state->connectOfficeServer(QStringLiteral("broker-u"), QStringLiteral("broker-p"));
        return QTest::qWaitFor([state] { return state->mqttConnectState() == 1; }, 10000);
    }

    // Waits until n commands were heard (and a little longer, so that extra ones show).
    bool waitFor(int n)
    {
        (void)QTest::qWaitFor([this, n] { return heard.size() >= n; }, 10000);
        QTest::qWait(150);
        return heard.size() == n;
    }

    // What a client that subscribes now finds kept on the topic (a retained message), if anything.
    std::optional<Heard> retainedOn(const QString &topic)
    {
        MqttClient::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = m_broker.port();
        o.caFile = m_broker.caFile();
        o.userName = QStringLiteral("watch");
        o.password = QStringLiteral("watch-pass");
        o.clientId = QStringLiteral("retain-watcher");
        MqttClient late(o);
        std::optional<Heard> found;
        QObject::connect(&late, &MqttClient::messageReceived, &late,
                         [&found](const QString &t, const QByteArray &payload, int qos, bool retained) {
                             found = Heard{t, QJsonDocument::fromJson(payload).object(), qos, retained};
                         });
        late.open();
        if (!QTest::qWaitFor([&late] { return late.isConnected(); }, 10000) || !late.subscribe({topic}, 1))
            return std::nullopt;
        // A retained message comes right after the subscription; none within the limit means none is kept.
        (void)QTest::qWaitFor([&found] { return found.has_value(); }, 2000);
        late.close();
        return found;
    }

    QList<Heard> heard;

private:
    LocalBroker m_broker;
    std::unique_ptr<MqttClient> m_watcher;
};

} // namespace homekit
