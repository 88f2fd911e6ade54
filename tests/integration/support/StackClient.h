#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

namespace mqtt {
class async_client;
}

// What the integration tests need to talk to the running local stack (started by the CTest fixture
// "vandu_stack"; its folder is in VANDU_STACK_DIR): its addresses from the generated application
// configuration, the demo accounts, HTTPS calls with the client's headers and signature, and broker
// sessions.
namespace stacktest {

struct Account
{
    QString phone;
    QString password;
};

struct Stack
{
    QString dir;
    QString apiUrl;  // https://127.0.0.1:<port>/api
    QString baseUrl; // https://127.0.0.1:<port>
    QString caFile;
    QString appSecret;
    int mqttPort = 0;
    QString apHost;
    int apPort = 0;
    Account demo;
    Account friendAccount;

    // Reads VANDU_STACK_DIR; empty dir when it is not set or unreadable.
    static Stack load();
    bool valid() const { return !dir.isEmpty() && !apiUrl.isEmpty(); }
};

struct Reply
{
    int http = 0;
    QJsonObject json; // the envelope, when the answer was JSON
    QByteArray raw;
    int code() const { return json.value("code").toInt(-1); }
    QJsonValue body() const { return json.value("body"); }
};

// The signature computed outside this program, with the openssl command line:
// base64(HMAC-SHA256(secret, text)).
QByteArray opensslHmacBase64(const QByteArray &secret, const QByteArray &text);

// POST of raw bytes to an address, with headers; waits at most 10 s.
Reply postRaw(const Stack &s, const QString &url, const QByteArray &bytes,
              const QList<QPair<QByteArray, QByteArray>> &headers = {});
Reply get(const Stack &s, const QString &url);
// Closes the HTTPS connections while the application object still stands (call in cleanupTestCase).
void releaseNetwork();

// A client call: {"path", "body"} to <apiUrl>/<path> with token and, when signText is given, a
// signature over that parameter text (built by the test itself).
Reply call(const Stack &s, const QString &path, const QJsonObject &body, const QString &token = {},
           const std::optional<QString> &signText = std::nullopt, const QString &locale = QStringLiteral("en_US"));

// Signs in over the cloud's own call and answers the session token (empty when refused); the
// whole user record goes to *record when asked for.
QString signInToken(const Stack &s, const Account &a, QJsonObject *record = nullptr);

QString signString(const QString &paramText, const QString &token, const QString &timestamp);

// The lowercase hex MD5 command token of a device.
QString commandToken(const QString &deviceToken, const QString &productName, const QString &code);

// A broker session over TLS with the given account; messages are queued for next().
class Broker
{
public:
    Broker(const Stack &s, const QString &user, const QString &password, const QString &clientId);
    ~Broker();
    bool connected() const;
    QString error() const { return m_error; }
    // Subscribes and answers the granted QoS (0x80 refused).
    int subscribe(const QString &topic, int qos = 0);
    bool publish(const QString &topic, const QJsonObject &message, int qos = 1, bool retain = false);
    // The next message on a topic matching the filter, within the time limit.
    std::optional<QPair<QString, QJsonObject>> next(int timeoutMs);

private:
    std::unique_ptr<mqtt::async_client> m_client;
    QString m_error;
};

} // namespace stacktest
