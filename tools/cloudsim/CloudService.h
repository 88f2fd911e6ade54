#pragma once

#include "CloudBroker.h"
#include "CloudConfig.h"
#include "Db.h"
#include "Handler.h"
#include "RequestDocument.h"
#include "Texts.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <memory>
#include <vector>

// The local cloud: the API and the job service behind one HTTPS server. The service owns the store,
// the broker accounts (mosquitto's password and ACL files), the cloud's broker session and what it
// learns there; it checks every call's envelope, token and signature and hands it to the area
// (a Handler) that registered the address. A new area is one Handler subclass in its own file, added
// to the list in the constructor.
namespace cloudsim {

class ApiAccount;
class ApiDevice;
class ApiPcClient;

// Per-device state the cloud learns from the broker.
struct LiveState
{
    QJsonObject lastMsg;
    qint64 lastTime = 0;
    bool online = false;
    int ota = 0;
    int sleep = 0;
};

class CloudService : public QObject
{
    Q_OBJECT
public:
    explicit CloudService(CloudConfig config, QObject *parent = nullptr);
    ~CloudService() override;

    bool init(QString *error);
    // Creates the fleet's accounts, rooms, devices and shares once per store.
    bool seed(QString *error);
    // Rewrites mosquitto's password and ACL files from the store; with reload, signals mosquitto.
    bool writeBrokerFiles(bool reload);
    void startBroker();
    void stopBroker();

    // The cloud API and the job service: base is "api" or "job".
    Answer handleCall(const QString &base, const QString &path, const QByteArray &bodyBytes,
                      const QHash<QByteArray, QByteArray> &headers);
    // POST /device/register: a device (or a card's PC client) asks for its token and broker account.
    Answer handleDeviceRegister(const QByteArray &bodyBytes);
    // GET /dev/sms: the last code sent to a phone, for tests on this machine.
    Answer handleDevSms(const QString &phone, const QString &purpose);
    QString filesDir() const;
    const CloudConfig &config() const { return m_config; }
    Db &db() { return m_db; }

    // Broker accounts.
    QString userBrokerName(qint64 uid) const;
    QString brokerPassword(const QString &brokerUser) const;
    const QByteArray &factoryKey() const { return m_factoryKey; }

    // The cloud's broker session and what it learned there.
    LiveState liveState(const QString &deviceToken) const { return m_live.value(deviceToken); }
    bool publish(const QString &topic, const QByteArray &payload, int qos = 0, bool retain = false);
    // The session itself, for areas that follow what devices say.
    CloudBroker &broker() { return m_broker; }

private:
    void addHandler(std::unique_ptr<Handler> handler);
    // The answer given to a signed call, kept until its signature's time window has passed.
    struct SeenCall
    {
        qint64 expires = 0;
        Answer answer;
    };
    void forgetExpiredCalls();
    Answer run(const Endpoint &ep, Call &c);
    qint64 uidForToken(const QString &token);
    void onBrokerMessage(const QString &topic, const QByteArray &payload);

    CloudConfig m_config;
    Db m_db;
    QByteArray m_serverSecret;
    QByteArray m_factoryKey;
    CloudBroker m_broker;
    QHash<QString, LiveState> m_live; // device token → state
    std::vector<std::unique_ptr<Handler>> m_handlers;
    QHash<QString, Endpoint> m_endpoints;    // "api/<path>" or "job/<path>"
    QHash<QByteArray, SeenCall> m_seenCalls; // path + signature → answer
    qint64 m_lastForget = 0;
    ApiAccount *m_accounts = nullptr;
    ApiDevice *m_devices = nullptr;
    ApiPcClient *m_pcClients = nullptr;
};

} // namespace cloudsim
