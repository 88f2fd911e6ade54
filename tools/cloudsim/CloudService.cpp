/*
 * Runs the core of the local cloud: init opens the store and loads the secrets, handleCall routes
 * each HTTP call to the area that registered its address, and onBrokerMessage tracks device state
 * heard on the broker. handleCall parses the request document and checks its path, finds the
 * endpoint, and applies the token and signature checks that endpoint asks for; run then invokes
 * the endpoint and turns any store error into a 500. A signed call is remembered with its answer
 * until its time window passes, so an exact repeat gets the earlier answer instead of running
 * again. writeBrokerFiles builds mosquitto's password and ACL files from the devices, users and
 * shares in the store, and seed fills a fresh store once from a fleet file. Broker passwords
 * derive from the server secret that init loads, so init comes before writeBrokerFiles and
 * startBroker.
 */
#include "CloudService.h"

#include "ApiAccount.h"
#include "ApiDevice.h"
#include "ApiHome.h"
#include "ApiJob.h"
#include "ApiPcClient.h"
#include "ApiPcMonitor.h"
#include "ApiPublic.h"
#include "Crypto.h"
#include "Params.h"
#include "Products.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <csignal>
#include <sys/types.h>

namespace cloudsim {

namespace {

// Wall-clock milliseconds since the epoch. Signed calls' timestamp header uses the same unit, and
// so do the times stored by seed.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Gives an empty string when the file cannot be opened, and callers read empty as absent, such as
// a missing secret or pid.
QString readTrimmed(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// QSaveFile writes to a temporary file and renames it over the target only on commit, so a reader
// such as mosquitto sees the old file or the whole new one. Returns false if open or commit fails.
bool writeAtomically(const QString &file, const QByteArray &content)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content);
    return f.commit();
}

// Signed calls must be fresh; the window is wide enough for slow clocks and long uploads.
constexpr qint64 kTimestampWindowMs = 15 * 60 * 1000;

// http defaults to 200, so some refusals (bad timestamp, bad signature, replay) arrive as a
// successful HTTP response and only the application code shows the refusal.
Answer refusal(Lang lang, const char *msgId, int code, int http = 200)
{
    Answer a;
    a.http = http;
    a.code = code;
    a.msg = text(lang, msgId);
    return a;
}

} // namespace

CloudService::CloudService(CloudConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    connect(&m_broker, &CloudBroker::messageArrived, this, &CloudService::onBrokerMessage);
    // The raw pointers are taken before ownership moves into addHandler. m_handlers keeps the
    // objects alive, so m_accounts, m_devices and m_pcClients stay valid for the service's
    // lifetime.
    auto accounts = std::make_unique<ApiAccount>(*this);
    auto devices = std::make_unique<ApiDevice>(*this);
    m_accounts = accounts.get();
    m_devices = devices.get();
    addHandler(std::move(accounts));
    addHandler(std::move(devices));
    addHandler(std::make_unique<ApiHome>(*this));
    addHandler(std::make_unique<ApiPublic>(*this));
    addHandler(std::make_unique<ApiJob>(*this));
    auto pcClients = std::make_unique<ApiPcClient>(*this);
    m_pcClients = pcClients.get();
    addHandler(std::move(pcClients));
    addHandler(std::make_unique<ApiPcMonitor>(*this));
}

CloudService::~CloudService() = default;

// Each endpoint is keyed as "<base>/<path>" (base "api" and path "a/b" give "api/a/b"), the same
// key handleCall builds. The assertion fires only in debug builds; otherwise QHash::insert lets
// the later area replace the earlier one.
void CloudService::addHandler(std::unique_ptr<Handler> handler)
{
    const QList<Endpoint> eps = handler->endpoints();
    for (const Endpoint &e : eps) {
        const QString key = e.base + QLatin1Char('/') + e.path;
        Q_ASSERT_X(!m_endpoints.contains(key), "CloudService", "two areas answer the same address");
        m_endpoints.insert(key, e);
    }
    m_handlers.push_back(std::move(handler));
}

QString CloudService::filesDir() const
{
    return m_config.dataDir + QStringLiteral("/files");
}

bool CloudService::init(QString *error)
{
    if (!QDir().mkpath(filesDir())) {
        *error = QStringLiteral("cannot create %1").arg(filesDir());
        return false;
    }
    if (!m_db.open(m_config.dataDir + QStringLiteral("/cloud.db"), error))
        return false;

    const QString secretFile = m_config.dataDir + QStringLiteral("/secret.key");
    // A missing or blank secret.key gets a fresh random secret, which is written to disk so that
    // derived broker passwords stay the same across restarts.
    QString secret = readTrimmed(secretFile);
    if (secret.isEmpty()) {
        secret = crypto::randomHex(32);
        if (!writeAtomically(secretFile, secret.toLatin1() + '\n')) {
            *error = QStringLiteral("cannot write %1").arg(secretFile);
            return false;
        }
    }
    m_serverSecret = secret.toLatin1();
    // The factory key is only read, never generated. A file that is missing, or shorter than 16
    // bytes after trimming, fails init.
    m_factoryKey = readTrimmed(m_config.factoryKeyFile).toLatin1();
    if (m_factoryKey.size() < 16) {
        *error = QStringLiteral("no usable factory key in %1").arg(m_config.factoryKeyFile);
        return false;
    }
    return true;
}

// ---- broker accounts -------------------------------------------------------------------------

QString CloudService::userBrokerName(qint64 uid) const
{
    return QStringLiteral("u%1").arg(uid);
}

// Because every broker password derives from m_serverSecret, a new secret.key changes all of them,
// and the password file has to be written again to match.
QString CloudService::brokerPassword(const QString &brokerUser) const
{
    // Derived, not stored: the store keeps no broker password in the clear, and a user gets the same
    // credentials on every sign-in.
    return crypto::derivedSecret(m_serverSecret, QStringLiteral("broker:") + brokerUser);
}

// Both files are built from scratch in memory on each call, so users, devices or shares removed
// from the store lose their broker access at the next rewrite.
bool CloudService::writeBrokerFiles(bool reload)
{
    QByteArray passwd;
    QByteArray acl;
    // Each password line is "name:hash", where the hash is the mosquitto-format hash of the
    // derived password.
    auto addUser = [&](const QString &name) {
        passwd += name.toUtf8() + ':' + crypto::mosquittoHash(brokerPassword(name)).toLatin1() + '\n';
    };

    // The cloud's own account reads every su/+/+/server topic, which is the four-part shape
    // onBrokerMessage accepts, and writes every device and user client topic.
    addUser(QStringLiteral("cloudsim"));
    acl += "user cloudsim\n"
           "topic read su/+/+/server\n"
           "topic write su/+/+/client\n"
           "topic write user/+/client\n\n";

    const QList<QVariantMap> devices =
        m_db.rows(QStringLiteral("SELECT id, product_name, chip_id, token FROM devices ORDER BY id"));
    for (const QVariantMap &d : devices) {
        const QString pn = d.value("product_name").toString();
        const QString chip = d.value("chip_id").toString();
        const QString tok = d.value("token").toString();
        // Example: product "P", chip "C1" and token "ab" give account "d_P_C1", which reads
        // su/P/ab/client and writes su/P/ab/server.
        const QString base = QStringLiteral("su/%1/%2/").arg(pn, tok);
        const QString devUser = QStringLiteral("d_%1_%2").arg(pn, chip);
        addUser(devUser);
        acl += "user " + devUser.toUtf8() + '\n';
        acl += "topic read " + base.toUtf8() + "client\n";
        if (productType(pn) == QLatin1String("PC_MONITOR"))
            acl += "topic readwrite " + base.toUtf8() + "server\n"; // the PC client also hears "M2PC"
        else
            acl += "topic write " + base.toUtf8() + "server\n";
        acl += '\n';
        if (productType(pn) == QLatin1String("BOOT_SWITCH")) {
            // The PC client of the card's computer talks on the card's server topic.
            const QString pcUser = QStringLiteral("p_%1_%2").arg(pn, chip);
            addUser(pcUser);
            acl += "user " + pcUser.toUtf8() + "\ntopic readwrite " + base.toUtf8() + "server\n\n";
        }
    }

    // Each user reads user/<uid>/client. For every device it owns, or that is shared to it with
    // agree = 1, the user can read and write the server topic and write the client topic. UNION
    // drops a device listed both ways, and a pending share grants nothing.
    const QList<QVariantMap> users = m_db.rows(QStringLiteral("SELECT id FROM users ORDER BY id"));
    for (const QVariantMap &u : users) {
        const qint64 uid = u.value("id").toLongLong();
        const QString name = userBrokerName(uid);
        addUser(name);
        acl += "user " + name.toUtf8() + '\n';
        acl += QStringLiteral("topic read user/%1/client\n").arg(uid).toUtf8();
        const QList<QVariantMap> mine = m_db.rows(
            QStringLiteral("SELECT product_name, token FROM devices WHERE owner_uid = ? "
                           "UNION SELECT d.product_name, d.token FROM shares s JOIN devices d ON d.id = s.device_id "
                           "WHERE s.to_uid = ? AND s.agree = 1"),
            {uid, uid});
        for (const QVariantMap &d : mine) {
            const QString base =
                QStringLiteral("su/%1/%2/").arg(d.value("product_name").toString(), d.value("token").toString());
            acl += "topic readwrite " + base.toUtf8() + "server\n";
            acl += "topic write " + base.toUtf8() + "client\n";
        }
        acl += '\n';
    }
    // A failure in any query stops the rewrite before either file is touched. The error is cleared
    // so that the next call through run does not answer 500 because of it.
    if (m_db.failed()) {
        qWarning() << "broker files: store error:" << m_db.lastError();
        m_db.clearError();
        return false;
    }
    if (!writeAtomically(m_config.passwordFile, passwd) || !writeAtomically(m_config.aclFile, acl)) {
        qWarning() << "broker files: cannot write" << m_config.passwordFile << m_config.aclFile;
        return false;
    }
    // SIGHUP makes mosquitto reload its password and ACL files. pid > 1 keeps out 0 and 1, which
    // kill would take as this process group or init. The /proc comm check skips a stale pid file
    // whose number now belongs to another process.
    if (reload && !m_config.mosquittoPidFile.isEmpty()) {
        bool okPid = false;
        const qint64 pid = readTrimmed(m_config.mosquittoPidFile).toLongLong(&okPid);
        // Only a process that is really the broker gets the signal.
        if (okPid && pid > 1 && readTrimmed(QStringLiteral("/proc/%1/comm").arg(pid)) == QLatin1String("mosquitto"))
            ::kill(pid_t(pid), SIGHUP);
    }
    return true;
}

// The "cloudsim" login uses the same derived password that writeBrokerFiles puts in the password
// file, so it succeeds only once that file matches the current secret.
void CloudService::startBroker()
{
    CloudBroker::Settings s;
    s.host = m_config.mqttHost;
    s.port = m_config.mqttPort;
    s.caFile = m_config.caFile;
    s.user = QStringLiteral("cloudsim");
    s.password = brokerPassword(s.user);
    m_broker.start(s);
}

void CloudService::stopBroker()
{
    m_broker.stop();
}

// Only su/<product>/<token>/server topics are handled. The token keys m_live, and its entry is
// created for any message with a non-empty "t", even one whose type is unknown. A payload that is
// not a JSON object yields an empty "t" and is dropped.
void CloudService::onBrokerMessage(const QString &topic, const QByteArray &payload)
{
    const QStringList parts = topic.split(QLatin1Char('/'));
    if (parts.size() != 4 || parts[0] != QLatin1String("su") || parts[3] != QLatin1String("server"))
        return;
    const QJsonObject msg = QJsonDocument::fromJson(payload).object();
    const QString t = msg.value("t").toString();
    if (t.isEmpty())
        return;
    LiveState &s = m_live[parts[2]];
    // "M" marks the device online and clears its OTA and sleep flags. "O" tracks an update from
    // "st" to "fin", and "O" and "S" both store a reported firmware version. "PC2M" and "PCOFF"
    // count only under product pcHealth1.
    if (t == QLatin1String("M")) {
        s.online = true;
        s.ota = 0;
        s.sleep = 0;
        s.lastMsg = msg;
        s.lastTime = nowMs();
    } else if (t == QLatin1String("OF") || t == QLatin1String("DVOFF")) {
        s.online = false;
    } else if (t == QLatin1String("O")) {
        const QString st = msg.value("s").toString();
        if (st == QLatin1String("st"))
            s.ota = 1;
        else if (st == QLatin1String("fin"))
            s.ota = 0;
        if (msg.value("cv").isString())
            m_db.exec(QStringLiteral("UPDATE devices SET fw_version = ? WHERE token = ?"),
                      {msg.value("cv").toString(), parts[2]});
    } else if (t == QLatin1String("S")) {
        if (msg.value("v").isString())
            m_db.exec(QStringLiteral("UPDATE devices SET fw_version = ? WHERE token = ?"),
                      {msg.value("v").toString(), parts[2]});
    } else if (t == QLatin1String("SP")) {
        if (msg.value("m").toInt() == 3)
            s.sleep = 1;
    } else if (t == QLatin1String("PC2M") && parts[1] == QLatin1String("pcHealth1")) {
        s.online = true;
        s.lastTime = nowMs();
    } else if (t == QLatin1String("PCOFF") && parts[1] == QLatin1String("pcHealth1")) {
        s.online = false;
    }
    // Store errors from the firmware updates are dropped here, since there is no caller to report
    // them to and a leftover error would turn the next API call into a 500.
    m_db.clearError();
}

bool CloudService::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    return m_broker.publish(topic, payload, qos, retain);
}

// ---- dispatch --------------------------------------------------------------------------------

Answer CloudService::handleCall(const QString &base, const QString &path, const QByteArray &bodyBytes,
                                const QHash<QByteArray, QByteArray> &headers)
{
    // The checks run in a fixed order: size, document shape, path agreement, endpoint lookup,
    // token, then signature. An unknown address therefore answers 404 before any credential is
    // looked at. Refusals with codes 413, 400, 404 and 401 also carry that HTTP status.
    Call c;
    c.lang = langFromLocale(headers.value("locale"));
    c.path = path;

    const DocumentParse parsed = parseRequestDocument(bodyBytes);
    if (parsed.error == DocumentError::TooLarge)
        return refusal(c.lang, "tooLarge", 413, 413);
    if (!parsed.ok())
        return refusal(c.lang, "badDocument", 400, 400);
    // The path travels twice: in the address and in the document; they must agree.
    if (parsed.document.path != path)
        return refusal(c.lang, "badDocument", 400, 400);
    const auto ep = m_endpoints.constFind(base + QLatin1Char('/') + path);
    if (ep == m_endpoints.cend())
        return refusal(c.lang, "notFound", 404, 404);
    c.body = parsed.document.body;

    // An empty token or one with no session gives 401. On an endpoint that takes no token, c.token
    // stays empty, and that empty value is what computeSign signs.
    if (ep->token) {
        c.token = QString::fromUtf8(headers.value("token"));
        c.uid = c.token.isEmpty() ? 0 : uidForToken(c.token);
        if (c.uid <= 0)
            return refusal(c.lang, "tokenInvalid", 401, 401);
    }
    // The timestamp must parse as whole milliseconds within 900,000 ms either side of now. At now
    // = 1,000,000,000, values from 999,100,000 to 1,000,900,000 pass. The signature covers the
    // body, the token and the timestamp exactly as sent.
    if (ep->sign) {
        const QByteArray ts = headers.value("timestamp");
        bool okTs = false;
        const qint64 t = ts.toLongLong(&okTs);
        if (!okTs || qAbs(nowMs() - t) > kTimestampWindowMs)
            return refusal(c.lang, "timestampBad", 403);
        const QByteArray expected = computeSign(m_config.appSecret, c.body, c.token, QString::fromLatin1(ts));
        if (!signMatches(headers.value("sign"), expected))
            return refusal(c.lang, "signInvalid", 403);
        // A signature is good for one call: an exact copy within the window (a replay, or a client's
        // transport sending the same request again after a broken connection) changes nothing twice.
        forgetExpiredCalls();
        // The key joins address and signature, so one signature seen on two addresses is kept as
        // two calls. The repeat answer wraps the first answer's code, msg and body under "answer",
        // so a client retrying after a broken connection still learns the outcome.
        const QByteArray seenKey = base.toUtf8() + '/' + path.toUtf8() + '\n' + headers.value("sign");
        const auto seen = m_seenCalls.constFind(seenKey);
        if (seen != m_seenCalls.cend()) {
            Answer a = refusal(c.lang, "replayed", kReplayCode);
            a.body = QJsonObject{
                {"answer",
                 QJsonObject{{"code", seen->answer.code}, {"msg", seen->answer.msg}, {"body", seen->answer.body}}}};
            return a;
        }
        // Only calls that reach run are remembered, including ones that answered 500. The entry
        // expires at timestamp plus window, the last moment that timestamp could still pass the
        // check.
        Answer a = run(*ep, c);
        m_seenCalls.insert(seenKey, SeenCall{t + kTimestampWindowMs, a});
        return a;
    }
    return run(*ep, c);
}

// Endpoints report store failures through m_db rather than through their answer. Any failure
// replaces the handler's answer with a 500 and is logged, then cleared.
Answer CloudService::run(const Endpoint &ep, Call &c)
{
    Answer a = ep.run(c);
    if (m_db.failed()) {
        qWarning() << "store error in" << c.path << ":" << m_db.lastError();
        m_db.clearError();
        return refusal(c.lang, "serverError", 500, 500);
    }
    return a;
}

// Sweeps at most once per 10 seconds. An expired entry that lingers between sweeps is never hit,
// because a call with its timestamp already fails the window check.
void CloudService::forgetExpiredCalls()
{
    const qint64 now = nowMs();
    if (now - m_lastForget < 10 * 1000)
        return;
    m_lastForget = now;
    m_seenCalls.removeIf([now](QHash<QByteArray, SeenCall>::iterator it) { return it.value().expires < now; });
}

// Sessions store only the SHA-256 hex of a token. A missing row gives 0, and the error is cleared,
// so a store failure here looks like an unknown token (401) instead of a 500.
qint64 CloudService::uidForToken(const QString &token)
{
    const QVariant v = m_db.value(QStringLiteral("SELECT uid FROM sessions WHERE token_hash = ?"),
                                  {crypto::sha256Hex(token.toUtf8())});
    m_db.clearError();
    return v.isValid() ? v.toLongLong() : 0;
}

Answer CloudService::handleDeviceRegister(const QByteArray &bodyBytes)
{
    Answer a = m_devices->registerDevice(bodyBytes);
    // On success the body is parsed a second time to check for a PC client. That client is then
    // bound to its card by product name and chip id, with its firmware text cut to 32 characters.
    if (a.code == 200) {
        // A PC client that registers binds itself to its card.
        const QJsonObject body = QJsonDocument::fromJson(bodyBytes).object();
        if (body.value("role").toString() == QLatin1String("pcclient"))
            m_pcClients->clientRegistered(body.value("productName").toString(), body.value("chipId").toString(),
                                          body.value("fw").toString().left(32));
    }
    return a;
}

Answer CloudService::handleDevSms(const QString &phone, const QString &purpose)
{
    return m_accounts->lastSms(phone, purpose);
}

// ---- seed ------------------------------------------------------------------------------------

bool CloudService::seed(QString *error)
{
    // Seeding runs once per store, guarded by the meta "seeded" row. Without a fleet file it does
    // nothing and succeeds. All inserts share one transaction, so any refusal rolls back and a
    // later attempt starts from the same empty store.
    if (m_db.value(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded'")).isValid())
        return true;
    if (m_config.fleetFile.isEmpty())
        return true;
    QFile f(m_config.fleetFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(m_config.fleetFile);
        return false;
    }
    const QJsonObject fleet = QJsonDocument::fromJson(f.readAll()).object();
    QHash<QString, qint64> uids;
    QHash<QString, QHash<QString, qint64>> rooms;
    m_db.begin();
    const qint64 now = nowMs();
    for (const QJsonValue &av : fleet.value("accounts").toArray()) {
        const QJsonObject a = av.toObject();
        const QString key = a.value("key").toString();
        // Passwords come from the configuration by account key, not from the fleet file. A
        // password shorter than 6 characters stops the whole seed.
        const QString password = m_config.accountPasswords.value(key).toString();
        if (password.size() < 6) {
            *error = QStringLiteral("no password of at least 6 characters for account %1").arg(key);
            m_db.rollback();
            return false;
        }
        qint64 uid = 0;
        m_db.exec(QStringLiteral("INSERT INTO users (phone, password, nickname, created) VALUES (?, ?, ?, ?)"),
                  {a.value("phone").toString(), crypto::hashPassword(password), a.value("nickname").toString(), now},
                  &uid);
        uids.insert(key, uid);
        qint64 home = 0;
        m_db.exec(QStringLiteral("INSERT INTO homes (uid, name) VALUES (?, ?)"),
                  {uid, a.value("home").toString(QStringLiteral("我的家"))}, &home);
        // Rooms get sort values 1, 2, 3 in listed order. They are remembered per account key by
        // name, so devices and shares can name a room.
        int sort = 0;
        for (const QJsonValue &rv : a.value("rooms").toArray()) {
            qint64 room = 0;
            m_db.exec(QStringLiteral("INSERT INTO rooms (home_id, uid, name, sort) VALUES (?, ?, ?, ?)"),
                      {home, uid, rv.toString(), ++sort}, &room);
            rooms[key].insert(rv.toString(), room);
        }
    }
    // A device needs a known product, a chip id that is a plain word of 4 to 32 characters, and an
    // owner seeded above. Its token is random, and a room name not among the owner's rooms gives
    // room 0.
    for (const QJsonValue &dv : fleet.value("devices").toArray()) {
        const QJsonObject d = dv.toObject();
        const QString owner = d.value("owner").toString();
        if (owner.isEmpty())
            continue; // devices without an owner register themselves when they join a network
        const QString pn = d.value("productName").toString();
        const QString chip = d.value("chipId").toString();
        if (!findProduct(pn) || !isPlainWord(chip, 4, 32) || !uids.contains(owner)) {
            *error = QStringLiteral("fleet device %1_%2 is not valid").arg(pn, chip);
            m_db.rollback();
            return false;
        }
        qint64 id = 0;
        m_db.exec(QStringLiteral("INSERT INTO devices (product_name, chip_id, token, owner_uid, device_name, my_icon, "
                                 "room_id, fw_version, registered, bound) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {pn, chip, crypto::randomHex(8), uids.value(owner), d.value("deviceName").toString(),
                   d.value("myIcon").toString(QStringLiteral("logo")),
                   rooms.value(owner).value(d.value("room").toString(), 0),
                   d.value("fw").toString(QStringLiteral("1.0.0")), now, now},
                  &id);
        // A share to an account key that was not seeded is skipped. Seeded shares are already
        // accepted (agree = 1) and placed in the recipient's room named by shareRoom.
        for (const QJsonValue &sv : d.value("shareTo").toArray()) {
            const QString to = sv.toString();
            if (!uids.contains(to))
                continue;
            m_db.exec(QStringLiteral("INSERT INTO shares (device_id, from_uid, to_uid, agree, device_name, my_icon, "
                                     "room_id, share_time) VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
                      {id, uids.value(owner), uids.value(to), d.value("deviceName").toString(),
                       d.value("myIcon").toString(QStringLiteral("logo")),
                       rooms.value(to).value(d.value("shareRoom").toString(), 0), now});
        }
    }
    m_db.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('seeded', ?)"), {QString::number(now)});
    // One check after all inserts catches a store failure from any of them, because the store
    // keeps its error until cleared.
    if (m_db.failed()) {
        *error = m_db.lastError();
        m_db.rollback();
        return false;
    }
    m_db.commit();
    for (auto it = uids.begin(); it != uids.end(); ++it)
        qInfo().noquote() << "seeded account" << it.key() << "uid" << it.value();
    return true;
}

} // namespace cloudsim
