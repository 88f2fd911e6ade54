#pragma once

#include "CloudBroker.h"
#include "Db.h"
#include "RequestDocument.h"
#include "Texts.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

// The local cloud: the API and the job service behind one HTTPS server. One object owns the store,
// the broker accounts (mosquitto's password and ACL files) and the cloud's broker session.
//
// Where the job service grows: "job/..." calls are looked up in the same endpoint table (on the job
// base); the jobs table is in the schema; a runner (a one-second timer on this object) will pick the
// jobs whose next_run has come, publish their payload through CloudBroker::publish on the job's
// topic with its QoS, and compute the next run from the cron text.
namespace cloudsim {

struct CloudConfig
{
    QString listen = QStringLiteral("127.0.0.1");
    int port = 8443;
    QString certFile;
    QString keyFile;
    QByteArray appSecret;
    QString dataDir;
    QString factoryKeyFile;
    QString passwordFile;
    QString aclFile;
    QString mosquittoPidFile;
    QString mqttHost = QStringLiteral("127.0.0.1");
    int mqttPort = 1315;
    QString caFile;
    QString publicBase; // https://127.0.0.1:<port>, for file and page addresses
    QString latestAppVersion = QStringLiteral("1.0.0");
    QString readyFile;
    QString fleetFile;
    QJsonObject accountPasswords; // account key in the fleet → password, for seeding only

    static bool load(const QString &file, CloudConfig *out, QString *error);
};

// One answer: the HTTP status and the envelope {"code", "msg", "body"}.
struct Answer
{
    int http = 200;
    int code = 200;
    QString msg;
    QJsonValue body = QJsonObject{};
};

// One incoming call after the envelope checks.
struct Call
{
    Lang lang = Lang::Zh;
    QString path;
    QJsonObject body;
    qint64 uid = 0;
    QString token;
};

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

    // Broker accounts.
    QString userBrokerName(qint64 uid) const;
    QString brokerPassword(const QString &brokerUser) const;

private:
    using Handler = Answer (CloudService::*)(Call &);
    struct Endpoint
    {
        const char *path;
        bool token;
        bool sign;
        Handler handler;
    };
    static const Endpoint *findEndpoint(const QString &base, const QString &path);

    Answer ok(const Call &c, const QJsonValue &body = QJsonObject{}, const char *msgId = "ok") const;
    Answer fail(const Call &c, const char *msgId, int code = 400) const;
    Answer badParam(const Call &c, const QString &key) const;
    Answer dbError(const Call &c);

    qint64 uidForToken(const QString &token);
    QString newSession(qint64 uid);
    QJsonObject userRecord(qint64 uid, const QString &token);
    QJsonObject deviceEntry(const QVariantMap &row, bool shared, const QString &roomName) const;
    bool roomBelongs(qint64 uid, qint64 roomId);
    void onBrokerMessage(const QString &topic, const QByteArray &payload);
    bool loginLocked(const QString &phone) const;
    void noteLoginFailure(const QString &phone);

    // Account.
    Answer smsSignup(Call &c);
    Answer smsRecover(Call &c);
    Answer sendSms(Call &c, const QString &purpose);
    bool checkSms(const QString &phone, const QString &purpose, const QString &code, const char **msgId);
    Answer userSignin(Call &c);
    Answer userSignup(Call &c);
    Answer userRecover(Call &c);
    Answer userProfile(Call &c);
    Answer userUpdate(Call &c);
    // Devices.
    Answer deviceList(Call &c);
    Answer deviceUpdate(Call &c);
    Answer deviceShareUpdate(Call &c);
    Answer deviceUnbind(Call &c);
    Answer shareAdd(Call &c);
    Answer deviceRoomBind(Call &c);
    Answer deviceConnect(Call &c);
    Answer deviceBind(Call &c);
    Answer productTreeList(Call &c);
    // Rooms.
    Answer roomAdd(Call &c);
    Answer roomUpdate(Call &c);
    Answer roomDelete(Call &c);
    Answer roomSort(Call &c);
    // Public.
    Answer appUpdate(Call &c);

    CloudConfig m_config;
    Db m_db;
    QByteArray m_serverSecret;
    QByteArray m_factoryKey;
    CloudBroker m_broker;
    QHash<QString, LiveState> m_live; // device token → state
    QHash<QString, QList<qint64>> m_loginFailures; // phone → failure times (ms)
};

} // namespace cloudsim
