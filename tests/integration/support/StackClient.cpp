/*
 * Gives the integration tests HTTPS and MQTT access to a running local stack. Stack::load reads
 * the stack's folder from VANDU_STACK_DIR and two JSON files in it, and every other function takes
 * the resulting Stack for its addresses and CA file. HTTP requests share one lazily created
 * QNetworkAccessManager and become blocking calls through finish(), which runs a local event loop
 * until the reply ends. call() wraps a body in the {"path","body"} envelope, adds the client
 * headers and, when asked, an HMAC signature made by the openssl tool. Broker wraps a Paho MQTT
 * async client that queues every incoming message for next().
 */
#include "StackClient.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <mqtt/async_client.h>

namespace stacktest {

namespace {

// Answers an empty object when the file cannot be opened, is not JSON, or holds something other
// than an object; load() treats that empty object as a missing stack.
QJsonObject readObject(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Starts from the process-wide defaults and adds the stack's own CA read from a PEM file, so the
// local server certificate verifies against it.
QSslConfiguration tlsFor(const Stack &s)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(s.caFile, QSsl::Pem));
    return tls;
}

// Blocks until the reply finishes or 12 s pass; the 10 s transfer timeout set on each request
// normally ends a stalled reply before this guard fires. Fields are then read as they stand: no
// status attribute gives http 0, and a body that is not a JSON object gives an empty json, so
// code() answers -1.
Reply finish(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(12000, &loop, &QEventLoop::quit);
    // A reply that finished before the connection was made never emits finished again, so the loop
    // is skipped instead of sitting until the 12 s timer.
    if (!reply->isFinished())
        loop.exec();
    Reply r;
    r.http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.raw = reply->readAll();
    r.json = QJsonDocument::fromJson(r.raw).object();
    // deleteLater rather than delete, because the reply may still be inside its own signal
    // emission; it is freed on a later event-loop pass.
    reply->deleteLater();
    return r;
}

// Shared by every request so connections to the stack are reused; created on first use and
// parented to the application object.
QNetworkAccessManager *g_nam = nullptr;

// After releaseNetwork() nulls the pointer, the next request builds a fresh manager.
QNetworkAccessManager &nam()
{
    if (!g_nam)
        g_nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *g_nam;
}

} // namespace

// Nulling the pointer together with the delete is what lets nam() know it must build a new
// manager.
void releaseNetwork()
{
    delete g_nam;
    g_nam = nullptr;
}

// Every early return answers a default Stack whose empty dir makes valid() false.
Stack Stack::load()
{
    Stack s;
    const QString dir = qEnvironmentVariable("VANDU_STACK_DIR");
    if (dir.isEmpty())
        return s;
    const QJsonObject cfg = readObject(dir + QStringLiteral("/app/config.json"));
    const QJsonObject accounts = readObject(dir + QStringLiteral("/accounts.json"));
    if (cfg.isEmpty() || accounts.isEmpty())
        return s;
    s.dir = dir;
    s.apiUrl = cfg.value("apiUrl").toString();
    s.baseUrl = s.apiUrl.left(s.apiUrl.size() - 4);
    s.caFile = cfg.value("caFile").toString();
    s.appSecret = cfg.value("appSecret").toString();
    s.mqttPort = cfg.value("mqtt").toObject().value("port").toInt();
    s.apHost = cfg.value("apHost").toString();
    s.apPort = cfg.value("apPort").toInt();
    s.demo = {accounts.value("demo").toObject().value("phone").toString(),
              accounts.value("demo").toObject().value("password").toString()};
    s.friendAccount = {accounts.value("friend").toObject().value("phone").toString(),
                       accounts.value("friend").toObject().value("password").toString()};
    return s;
}

// The key goes on the command line as "key:<secret>" and the text through standard input; -binary
// makes the raw 32-byte SHA-256 digest the output, which base64 turns into 44 characters. Answers
// an empty array when openssl does not start within 5 s, does not finish within 5 s, or exits with
// a non-zero code.
QByteArray opensslHmacBase64(const QByteArray &secret, const QByteArray &text)
{
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-mac"), QStringLiteral("HMAC"),
             QStringLiteral("-macopt"), QStringLiteral("key:") + QString::fromUtf8(secret), QStringLiteral("-binary")});
    if (!p.waitForStarted(5000))
        return {};
    p.write(text);
    // Closing the write side sends end-of-file; without it openssl keeps reading and
    // waitForFinished runs out.
    p.closeWriteChannel();
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().toBase64();
}

// Joins three parts with two 0xFFE5 characters between each: paramText "roomId=7", token "T" and
// timestamp "1000" give "roomId=7", separator, "token=T", separator, "timestamp=1000".
QString signString(const QString &paramText, const QString &token, const QString &timestamp)
{
    const QString yen2 = QString(2, QChar(0xFFE5));
    return paramText + yen2 + QStringLiteral("token=") + token + yen2 + QStringLiteral("timestamp=") + timestamp;
}

// MD5 over the plain concatenation with no separator, so token "abc", product "outlet1" and code
// "M" hash the text "abcoutlet1M"; the result is 32 lowercase hex digits.
QString commandToken(const QString &deviceToken, const QString &productName, const QString &code)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((deviceToken + productName + code).toUtf8(), QCryptographicHash::Md5).toHex());
}

// The content type is text/plain even for JSON bodies; caller headers are applied in list order,
// so a name given twice keeps its last value.
Reply postRaw(const Stack &s, const QString &url, const QByteArray &bytes,
              const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest req{QUrl(url)};
    req.setSslConfiguration(tlsFor(s));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
    req.setTransferTimeout(10000);
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    return finish(nam().post(req, bytes));
}

Reply get(const Stack &s, const QString &url)
{
    QNetworkRequest req{QUrl(url)};
    req.setSslConfiguration(tlsFor(s));
    req.setTransferTimeout(10000);
    return finish(nam().get(req));
}

Reply call(const Stack &s, const QString &path, const QJsonObject &body, const QString &token,
           const std::optional<QString> &signText, const QString &locale)
{
    // One millisecond timestamp feeds both the header and the signed text, so the two always
    // agree.
    const QByteArray ts = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    QList<QPair<QByteArray, QByteArray>> headers{{"isRelease", "true"},       {"platform", "linux"},
                                                 {"locale", locale.toUtf8()}, {"deviceId", "integration-test"},
                                                 {"timestamp", ts},           {"token", token.toUtf8()}};
    // Without signText the sign header is still sent, with an empty value.
    QByteArray sign;
    if (signText)
        sign = opensslHmacBase64(s.appSecret.toUtf8(), signString(*signText, token, QString::fromLatin1(ts)).toUtf8());
    headers.append({"sign", sign});
    // The path appears both in the envelope and in the URL; compact output keeps the body free of
    // layout whitespace.
    const QByteArray doc = QJsonDocument(QJsonObject{{"path", path}, {"body", body}}).toJson(QJsonDocument::Compact);
    return postRaw(s, s.apiUrl + QLatin1Char('/') + path, doc, headers);
}

// Consuming is started before connecting so that messages are queued for next() from the first
// subscription on.
Broker::Broker(const Stack &s, const QString &user, const QString &password, const QString &clientId)
{
    const std::string uri = "ssl://127.0.0.1:" + std::to_string(s.mqttPort);
    m_client = std::make_unique<mqtt::async_client>(uri, clientId.toStdString());
    m_client->start_consuming();
    auto ssl = mqtt::ssl_options_builder()
                   .trust_store(s.caFile.toStdString())
                   .enable_server_cert_auth(true)
                   .verify(true)
                   .finalize();
    // A clean session keeps no subscriptions between sessions of the same client id, so every
    // Broker subscribes afresh.
    auto opts = mqtt::connect_options_builder()
                    .mqtt_version(MQTTVERSION_3_1_1)
                    .clean_session(true)
                    .keep_alive_interval(std::chrono::seconds(10))
                    .user_name(user.toStdString())
                    .password(password.toStdString())
                    .ssl(std::move(ssl))
                    .finalize();
    // A connect timeout and a thrown MQTT error both leave their reason in m_error, which the
    // tests print when connected() is false.
    try {
        if (!m_client->connect(opts)->wait_for(std::chrono::seconds(10)))
            m_error = QStringLiteral("connect timed out");
    } catch (const mqtt::exception &e) {
        m_error = QString::fromStdString(e.what());
    }
}

// Waits at most 3 s for the disconnect; MQTT errors are swallowed so the destructor does not
// throw.
Broker::~Broker()
{
    try {
        if (m_client->is_connected())
            m_client->disconnect()->wait_for(std::chrono::seconds(3));
    } catch (const mqtt::exception &) {}
}

bool Broker::connected() const
{
    return m_client->is_connected();
}

// Answers -1 when no acknowledgement arrives within 10 s, when it carries no reason code, or when
// the client throws; only the first code is read, as one filter is subscribed per call.
int Broker::subscribe(const QString &topic, int qos)
{
    try {
        auto tok = m_client->subscribe(topic.toStdString(), qos);
        if (!tok->wait_for(std::chrono::seconds(10)))
            return -1;
        const auto &rsp = tok->get_subscribe_response();
        return rsp.get_reason_codes().empty() ? -1 : int(rsp.get_reason_codes().front());
    } catch (const mqtt::exception &e) {
        m_error = QString::fromStdString(e.what());
        return -1;
    }
}

// True only says the client completed the publish at the chosen QoS within 10 s; it does not show
// that any subscriber received the message.
bool Broker::publish(const QString &topic, const QJsonObject &message, int qos, bool retain)
{
    const QByteArray payload = QJsonDocument(message).toJson(QJsonDocument::Compact);
    try {
        return m_client->publish(topic.toStdString(), payload.constData(), size_t(payload.size()), qos, retain)
            ->wait_for(std::chrono::seconds(10));
    } catch (const mqtt::exception &e) {
        m_error = QString::fromStdString(e.what());
        return false;
    }
}

// Waits up to timeoutMs for a queued message; a payload that is not a JSON object still yields its
// topic, paired with an empty object.
std::optional<QPair<QString, QJsonObject>> Broker::next(int timeoutMs)
{
    mqtt::const_message_ptr msg;
    if (!m_client->try_consume_message_for(&msg, std::chrono::milliseconds(timeoutMs)) || !msg)
        return std::nullopt;
    const std::string p = msg->get_payload_str();
    return qMakePair(QString::fromStdString(msg->get_topic()),
                     QJsonDocument::fromJson(QByteArray(p.data(), qsizetype(p.size()))).object());
}

// Sends no token, no signature and an empty device object; any code but 200, including -1 when no
// JSON came back, answers an empty token and leaves *record untouched.
QString signInToken(const Stack &s, const Account &a, QJsonObject *record)
{
    const Reply r = call(s, QStringLiteral("user/signin"),
                         {{"telphone", a.phone}, {"password", a.password}, {"device", QJsonObject{}}});
    if (r.code() != 200)
        return {};
    if (record)
        *record = r.body().toObject();
    return r.body().toObject().value("token").toString();
}

} // namespace stacktest
