#include "CloudService.h"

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

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString readTrimmed(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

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

} // namespace

bool CloudConfig::load(const QString &file, CloudConfig *out, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(file, perr.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    CloudConfig c;
    c.listen = o.value("listen").toString(c.listen);
    c.port = o.value("port").toInt(c.port);
    c.certFile = o.value("certFile").toString();
    c.keyFile = o.value("keyFile").toString();
    c.appSecret = o.value("appSecret").toString().toUtf8();
    c.dataDir = o.value("dataDir").toString();
    c.factoryKeyFile = o.value("factoryKeyFile").toString();
    c.passwordFile = o.value("passwordFile").toString();
    c.aclFile = o.value("aclFile").toString();
    c.mosquittoPidFile = o.value("mosquittoPidFile").toString();
    c.mqttHost = o.value("mqttHost").toString(c.mqttHost);
    c.mqttPort = o.value("mqttPort").toInt(c.mqttPort);
    c.caFile = o.value("caFile").toString();
    c.publicBase = o.value("publicBase").toString();
    c.latestAppVersion = o.value("latestAppVersion").toString(c.latestAppVersion);
    c.readyFile = o.value("readyFile").toString();
    c.fleetFile = o.value("fleetFile").toString();
    c.accountPasswords = o.value("accountPasswords").toObject();
    if (c.dataDir.isEmpty() || c.passwordFile.isEmpty() || c.aclFile.isEmpty() || c.appSecret.isEmpty()
        || c.factoryKeyFile.isEmpty()) {
        *error = QStringLiteral("%1 lacks dataDir, passwordFile, aclFile, appSecret or factoryKeyFile").arg(file);
        return false;
    }
    if (c.publicBase.isEmpty())
        c.publicBase = QStringLiteral("https://127.0.0.1:%1").arg(c.port);
    *out = c;
    return true;
}

CloudService::CloudService(CloudConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    connect(&m_broker, &CloudBroker::messageArrived, this, &CloudService::onBrokerMessage);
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
    QString secret = readTrimmed(secretFile);
    if (secret.isEmpty()) {
        secret = crypto::randomHex(32);
        if (!writeAtomically(secretFile, secret.toLatin1() + '\n')) {
            *error = QStringLiteral("cannot write %1").arg(secretFile);
            return false;
        }
    }
    m_serverSecret = secret.toLatin1();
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

QString CloudService::brokerPassword(const QString &brokerUser) const
{
    // Derived, not stored: the store keeps no broker password in the clear, and a user gets the same
    // credentials on every sign-in.
    return crypto::derivedSecret(m_serverSecret, QStringLiteral("broker:") + brokerUser);
}

bool CloudService::writeBrokerFiles(bool reload)
{
    QByteArray passwd;
    QByteArray acl;
    auto addUser = [&](const QString &name) {
        passwd += name.toUtf8() + ':' + crypto::mosquittoHash(brokerPassword(name)).toLatin1() + '\n';
    };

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
            const QString base = QStringLiteral("su/%1/%2/").arg(d.value("product_name").toString(),
                                                                 d.value("token").toString());
            acl += "topic readwrite " + base.toUtf8() + "server\n";
            acl += "topic write " + base.toUtf8() + "client\n";
        }
        acl += '\n';
    }
    if (m_db.failed()) {
        qWarning() << "broker files: store error:" << m_db.lastError();
        m_db.clearError();
        return false;
    }
    if (!writeAtomically(m_config.passwordFile, passwd) || !writeAtomically(m_config.aclFile, acl)) {
        qWarning() << "broker files: cannot write" << m_config.passwordFile << m_config.aclFile;
        return false;
    }
    if (reload && !m_config.mosquittoPidFile.isEmpty()) {
        bool okPid = false;
        const qint64 pid = readTrimmed(m_config.mosquittoPidFile).toLongLong(&okPid);
        // Only a process that is really the broker gets the signal.
        if (okPid && pid > 1 && readTrimmed(QStringLiteral("/proc/%1/comm").arg(pid)) == QLatin1String("mosquitto"))
            ::kill(pid_t(pid), SIGHUP);
    }
    return true;
}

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
    m_db.clearError();
}

// ---- answers ---------------------------------------------------------------------------------

Answer CloudService::ok(const Call &c, const QJsonValue &body, const char *msgId) const
{
    Answer a;
    a.code = 200;
    a.msg = text(c.lang, msgId);
    a.body = body;
    return a;
}

Answer CloudService::fail(const Call &c, const char *msgId, int code) const
{
    Answer a;
    a.code = code;
    a.msg = text(c.lang, msgId);
    return a;
}

Answer CloudService::badParam(const Call &c, const QString &key) const
{
    Answer a;
    a.code = 400;
    a.msg = text(c.lang, "badParam") + QStringLiteral(": ") + key;
    return a;
}

Answer CloudService::dbError(const Call &c)
{
    qWarning() << "store error in" << c.path << ":" << m_db.lastError();
    m_db.clearError();
    Answer a;
    a.http = 500;
    a.code = 500;
    a.msg = text(c.lang, "serverError");
    return a;
}

// ---- dispatch --------------------------------------------------------------------------------

const CloudService::Endpoint *CloudService::findEndpoint(const QString &base, const QString &path)
{
    // Token and signature flags as the client sends them.
    static const Endpoint api[] = {
        {"user/signin", false, false, &CloudService::userSignin},
        {"user/signup", false, false, &CloudService::userSignup},
        {"user/recover", false, false, &CloudService::userRecover},
        {"sms/signup", false, false, &CloudService::smsSignup},
        {"sms/recover", false, false, &CloudService::smsRecover},
        {"user/user_profile", true, false, &CloudService::userProfile},
        {"user/user_update", true, true, &CloudService::userUpdate},
        {"device/device_list_v2", true, false, &CloudService::deviceList},
        {"device/device_update", true, true, &CloudService::deviceUpdate},
        {"device/device_share_update", true, true, &CloudService::deviceShareUpdate},
        {"device/device_unbind", true, true, &CloudService::deviceUnbind},
        {"device/share_add", true, true, &CloudService::shareAdd},
        {"device/device_room_bind", true, true, &CloudService::deviceRoomBind},
        {"home/room_add", true, true, &CloudService::roomAdd},
        {"home/room_update", true, true, &CloudService::roomUpdate},
        {"home/room_delete", true, true, &CloudService::roomDelete},
        {"home/room_sort", true, true, &CloudService::roomSort},
        {"device/device_connect", false, false, &CloudService::deviceConnect},
        {"device/device_bind", true, true, &CloudService::deviceBind},
        {"product/product_tree_list", true, false, &CloudService::productTreeList},
        {"public/app_update", false, false, &CloudService::appUpdate},
    };
    if (base == QLatin1String("api")) {
        for (const Endpoint &e : api) {
            if (path == QLatin1String(e.path))
                return &e;
        }
    }
    return nullptr;
}

Answer CloudService::handleCall(const QString &base, const QString &path, const QByteArray &bodyBytes,
                                const QHash<QByteArray, QByteArray> &headers)
{
    Call c;
    c.lang = langFromLocale(headers.value("locale"));
    c.path = path;

    const DocumentParse parsed = parseRequestDocument(bodyBytes);
    if (parsed.error == DocumentError::TooLarge) {
        Answer a = fail(c, "tooLarge", 413);
        a.http = 413;
        return a;
    }
    if (!parsed.ok()) {
        Answer a = fail(c, "badDocument", 400);
        a.http = 400;
        return a;
    }
    // The path travels twice: in the address and in the document; they must agree.
    if (parsed.document.path != path) {
        Answer a = fail(c, "badDocument", 400);
        a.http = 400;
        return a;
    }
    const Endpoint *ep = findEndpoint(base, path);
    if (!ep) {
        Answer a = fail(c, "notFound", 404);
        a.http = 404;
        return a;
    }
    c.body = parsed.document.body;

    if (ep->token) {
        c.token = QString::fromUtf8(headers.value("token"));
        c.uid = c.token.isEmpty() ? 0 : uidForToken(c.token);
        if (c.uid <= 0) {
            Answer a = fail(c, "tokenInvalid", 401);
            a.http = 401;
            return a;
        }
    }
    if (ep->sign) {
        const QByteArray ts = headers.value("timestamp");
        bool okTs = false;
        const qint64 t = ts.toLongLong(&okTs);
        if (!okTs || qAbs(nowMs() - t) > kTimestampWindowMs)
            return fail(c, "timestampBad", 403);
        const QByteArray expected = computeSign(m_config.appSecret, c.body, c.token, QString::fromLatin1(ts));
        if (!signMatches(headers.value("sign"), expected))
            return fail(c, "signInvalid", 403);
    }
    Answer a = (this->*(ep->handler))(c);
    if (m_db.failed())
        return dbError(c);
    return a;
}

qint64 CloudService::uidForToken(const QString &token)
{
    const QVariant v = m_db.value(QStringLiteral("SELECT uid FROM sessions WHERE token_hash = ?"),
                                  {crypto::sha256Hex(token.toUtf8())});
    m_db.clearError();
    return v.isValid() ? v.toLongLong() : 0;
}

QString CloudService::newSession(qint64 uid)
{
    const QString token = crypto::randomHex(24);
    m_db.exec(QStringLiteral("INSERT INTO sessions (token_hash, uid, created) VALUES (?, ?, ?)"),
              {crypto::sha256Hex(token.toUtf8()), uid, nowMs()});
    // Keep the 20 newest sessions of a user.
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE uid = ? AND token_hash NOT IN "
                             "(SELECT token_hash FROM sessions WHERE uid = ? ORDER BY created DESC LIMIT 20)"),
              {uid, uid});
    return token;
}

QJsonObject CloudService::userRecord(qint64 uid, const QString &token)
{
    const auto u = m_db.row(
        QStringLiteral("SELECT id, phone, nickname, email, avatar, tel_code FROM users WHERE id = ?"), {uid});
    if (!u)
        return {};
    const QString brokerUser = userBrokerName(uid);
    return QJsonObject{
        {"uid", uid},
        {"nickname", u->value("nickname").toString()},
        {"email", u->value("email").toString()},
        {"telphone", u->value("phone").toString()},
        {"telCode", u->value("tel_code").toString()},
        {"token", token},
        {"avatar", u->value("avatar").toString()},
        {"auth", QJsonObject{{"user", brokerUser}, {"pass", brokerPassword(brokerUser)}}},
    };
}

// ---- device side -----------------------------------------------------------------------------

Answer CloudService::handleDeviceRegister(const QByteArray &bodyBytes)
{
    Call c;
    c.lang = Lang::En;
    c.path = QStringLiteral("device/register");
    if (bodyBytes.size() > 64 * 1024) {
        Answer a = fail(c, "tooLarge", 413);
        a.http = 413;
        return a;
    }
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(bodyBytes, &perr);
    if (!doc.isObject()) {
        Answer a = fail(c, "badDocument", 400);
        a.http = 400;
        return a;
    }
    const QJsonObject body = doc.object();
    Params p(body);
    QString pn, chip, role, key, fw;
    qint64 claimUid = 0;
    if (!p.text("productName", &pn) || !p.text("chipId", &chip) || !p.text("role", &role) || !p.text("key", &key)
        || !p.text("fw", &fw, false) || !p.integer("uid", &claimUid, false))
        return badParam(c, p.badKey);
    if (!findProduct(pn) || !isPlainWord(chip, 4, 32))
        return badParam(c, QStringLiteral("chipId"));
    if (role != QLatin1String("device") && role != QLatin1String("pcclient"))
        return badParam(c, QStringLiteral("role"));
    // Every device carries a key made from the family's factory secret and its own identity.
    const QByteArray expected =
        crypto::hmacSha256(m_factoryKey, (role + QLatin1Char(':') + pn + QLatin1Char('_') + chip).toUtf8()).toHex();
    if (!crypto::equalConstantTime(key.toLatin1(), expected)) {
        Answer a = fail(c, "deviceKeyBad", 403);
        a.http = 403;
        return a;
    }

    auto row = m_db.row(QStringLiteral("SELECT id, token, owner_uid FROM devices WHERE product_name = ? AND chip_id = ?"),
                        {pn, chip});
    bool changed = false;
    if (role == QLatin1String("pcclient")) {
        if (!row || productType(pn) != QLatin1String("BOOT_SWITCH"))
            return fail(c, "deviceNotReg", 400);
    } else if (!row) {
        m_db.exec(QStringLiteral("INSERT INTO devices (product_name, chip_id, token, fw_version, registered) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {pn, chip, crypto::randomHex(8), fw.isEmpty() ? QStringLiteral("1.0.0") : fw, nowMs()});
        changed = true;
        row = m_db.row(QStringLiteral("SELECT id, token, owner_uid FROM devices WHERE product_name = ? AND chip_id = ?"),
                       {pn, chip});
    } else if (!fw.isEmpty()) {
        m_db.exec(QStringLiteral("UPDATE devices SET fw_version = ? WHERE id = ?"), {fw, row->value("id")});
    }
    if (role == QLatin1String("device") && claimUid > 0 && row && row->value("owner_uid").isNull()) {
        // The user who handed the device its network may bind it.
        m_db.exec(QStringLiteral("UPDATE devices SET registered = ?, claim_uid = ? WHERE id = ?"),
                  {nowMs(), claimUid, row->value("id")});
    }
    if (m_db.failed() || !row)
        return dbError(c);
    if (changed)
        writeBrokerFiles(true);
    const QString user = (role == QLatin1String("pcclient") ? QStringLiteral("p_%1_%2") : QStringLiteral("d_%1_%2"))
                             .arg(pn, chip);
    return ok(c, QJsonObject{{"token", row->value("token").toString()},
                             {"user", user},
                             {"pass", brokerPassword(user)},
                             {"mqttHost", m_config.mqttHost},
                             {"mqttPort", m_config.mqttPort}},
              "registered");
}

Answer CloudService::handleDevSms(const QString &phone, const QString &purpose)
{
    Call c;
    c.lang = Lang::En;
    const auto r = m_db.row(QStringLiteral("SELECT code, expires FROM sms WHERE phone = ? AND purpose = ?"),
                            {phone, purpose});
    if (m_db.failed())
        return dbError(c);
    if (!r) {
        Answer a = fail(c, "noData", 404);
        a.http = 404;
        return a;
    }
    return ok(c, QJsonObject{{"phone", phone}, {"type", purpose}, {"code", r->value("code").toString()},
                             {"expires", r->value("expires").toLongLong()}});
}

// ---- seed ------------------------------------------------------------------------------------

bool CloudService::seed(QString *error)
{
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
        int sort = 0;
        for (const QJsonValue &rv : a.value("rooms").toArray()) {
            qint64 room = 0;
            m_db.exec(QStringLiteral("INSERT INTO rooms (home_id, uid, name, sort) VALUES (?, ?, ?, ?)"),
                      {home, uid, rv.toString(), ++sort}, &room);
            rooms[key].insert(rv.toString(), room);
        }
    }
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
                   rooms.value(owner).value(d.value("room").toString(), 0), d.value("fw").toString(QStringLiteral("1.0.0")),
                   now, now},
                  &id);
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
