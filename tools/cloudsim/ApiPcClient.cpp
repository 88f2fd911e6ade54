// The PC client's binding and the power-switch cards' operation log.
#include "ApiPcClient.h"

#include "CloudService.h"
#include "Params.h"
#include "Products.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstring>

namespace cloudsim {

namespace {

// One translatable message: a lookup key with its Chinese and English text.
struct PcText
{
    const char *id;
    const char *zh;
    const char *en;
};

// clang-format off
const PcText kPcTexts[] = {
    {"clientUnbound", "客户端已解绑",            "The PC client is unbound"},
    {"clientNone",    "该设备没有绑定客户端",      "No PC client is bound to this device"},
    {"logCleared",    "操作历史已清空",           "The operation history is cleared"},
    {"logCursorBad",  "没有更多记录",             "No such entry in the history"},
    {"directionBad",  "参数错误: direction",     "Invalid parameter: direction"},
    {"op1",           "关机",                   "Shut down"},
    {"op2",           "开机",                   "Power on"},
    {"op3",           "重启",                   "Restart"},
    {"op4",           "强制关机",                "Force off"},
    {"op5",           "来电开机",                "Power on at mains return"},
    {"srcapp",        "APP",                   "app"},
    {"srcjob",        "定时任务",                "scheduled job"},
    {"srcbutton",     "机箱按键",                "case button"},
};
// clang-format on

QString pcText(Lang lang, const QString &id)
{
    // Keys are compared as Latin-1 C strings, and an unknown key comes back unchanged; "op9", for
    // example, returns "op9".
    const QByteArray key = id.toLatin1();
    for (const PcText &t : kPcTexts) {
        if (std::strcmp(t.id, key.constData()) == 0)
            return QString::fromUtf8(lang == Lang::En ? t.en : t.zh);
    }
    return id;
}

// mains is accepted here but has no srcmains text, because entryJson adds no source suffix for it.
bool knownSource(const QString &src)
{
    return src == QLatin1String("app") || src == QLatin1String("job") || src == QLatin1String("button")
        || src == QLatin1String("mains");
}

// Only JSON numbers that are finite, have no fractional part and lie within [low, high] pass. For
// 1 to 5, 3 passes, while 2.5, 0 and a string fail.
bool wholeNumber(const QJsonValue &v, double low, double high)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return std::isfinite(d) && std::floor(d) == d && d >= low && d <= high;
}

} // namespace

// Every message the broker delivers reaches deviceMessage, which filters it by topic and type; the
// service is the connection's context object.
ApiPcClient::ApiPcClient(CloudService &cloud)
    : Handler(cloud)
{
    QObject::connect(&cloud.broker(), &CloudBroker::messageArrived, &cloud,
                     [this](const QString &topic, const QByteArray &payload) { deviceMessage(topic, payload); });
}

QList<Endpoint> ApiPcClient::endpoints()
{
    return {
        api("device/device_pcclient_checkbind", true, false, &ApiPcClient::checkBind),
        api("device/device_pc_health_unbind", true, true, &ApiPcClient::unbind),
        api("device/device_log_history", true, false, &ApiPcClient::logHistory),
        api("device/device_clean_log_history", true, true, &ApiPcClient::cleanLog),
    };
}

// Tables are created on first use, and m_schema is set only after every statement succeeds, so a
// failed attempt is retried on the next call. The unique key on (device_id, at, s) lets a card
// report the same operation again without adding a second row.
bool ApiPcClient::ensureSchema()
{
    if (m_schema)
        return true;
    static const char *const schema[] = {
        "CREATE TABLE IF NOT EXISTS pc_clients ("
        " device_id INTEGER PRIMARY KEY REFERENCES devices(id) ON DELETE CASCADE,"
        " bound INTEGER NOT NULL DEFAULT 1, version TEXT NOT NULL DEFAULT '', changed INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS op_log ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
        " s INTEGER NOT NULL, src TEXT NOT NULL, at INTEGER NOT NULL, cleared INTEGER NOT NULL DEFAULT 0,"
        " UNIQUE (device_id, at, s))",
        "CREATE INDEX IF NOT EXISTS op_log_device ON op_log (device_id, id)",
    };
    for (const char *stmt : schema) {
        if (m_db.exec(QString::fromUtf8(stmt)) < 0)
            return false;
    }
    m_schema = true;
    return true;
}

// where is joined into the query as text, and its values are bound from args. The owner always
// passes; with ownerOnly false, a user holding an accepted share (agree = 1) also passes. failed()
// is checked before the empty result, so a store error is not reported as an unknown device.
std::optional<QVariantMap> ApiPcClient::deviceOf(const Call &c, const QString &where, const QVariantList &args,
                                                 bool ownerOnly, Answer *refusal)
{
    const auto d = m_db.row(
        QStringLiteral("SELECT id, product_name, chip_id, token, owner_uid FROM devices WHERE ") + where, args);
    if (m_db.failed()) {
        *refusal = dbError(c);
        return std::nullopt;
    }
    if (!d) {
        *refusal = fail(c, "deviceUnknown");
        return std::nullopt;
    }
    if (d->value("owner_uid").toLongLong() == c.uid)
        return d;
    if (!ownerOnly) {
        const bool shared = m_db.value(QStringLiteral("SELECT id FROM shares WHERE device_id = ? AND to_uid = ? AND "
                                                      "agree = 1"),
                                       {d->value("id"), c.uid})
                                .isValid();
        if (shared)
            return d;
    }
    *refusal = fail(c, "deviceNotYours");
    return std::nullopt;
}

// ---- the PC client -------------------------------------------------------------------------------

void ApiPcClient::clientRegistered(const QString &productName, const QString &chipId, const QString &version)
{
    // Errors here are swallowed and cleared, so a later call does not see this one's failure.
    if (!ensureSchema())
        return m_db.clearError();
    const QVariant id = m_db.value(QStringLiteral("SELECT id FROM devices WHERE product_name = ? AND chip_id = ?"),
                                   {productName, chipId});
    if (!id.isValid())
        return m_db.clearError();
    // Registering always sets bound back to 1 with the reported version, so a client that
    // registers again after an unbind is bound again.
    m_db.exec(QStringLiteral("INSERT INTO pc_clients (device_id, bound, version, changed) VALUES (?, 1, ?, ?) "
                             "ON CONFLICT (device_id) DO UPDATE SET bound = 1, version = excluded.version, "
                             "changed = excluded.changed"),
              {id, version, nowMs()});
    m_db.clearError();
}

// The device comes from the clientId and may be owned by the caller or shared with them.
Answer ApiPcClient::checkBind(Call &c)
{
    if (!ensureSchema())
        return dbError(c);
    Answer refusal;
    const auto d = clientDeviceOf(c, false, &refusal);
    if (!d)
        return refusal;
    const auto row =
        m_db.row(QStringLiteral("SELECT bound, version FROM pc_clients WHERE device_id = ?"), {d->value("id")});
    if (m_db.failed())
        return dbError(c);
    // A PC monitor is its own PC client: bound while nobody unbound it.
    const bool monitor = productType(d->value("product_name").toString()) == QLatin1String("PC_MONITOR");
    // With no pc_clients row, only a PC monitor counts as bound; once a row is written, it alone
    // decides.
    const bool bound = row ? row->value("bound").toInt() == 1 : monitor;
    QJsonObject body{{"bind", bound}};
    const QString version = row ? row->value("version").toString() : QString();
    // The version is sent only for a bound client that has reported one.
    if (bound && !version.isEmpty())
        body.insert(QStringLiteral("pcVersion"), version);
    return ok(c, body);
}

Answer ApiPcClient::unbind(Call &c)
{
    if (!ensureSchema())
        return dbError(c);
    Answer refusal;
    const auto d = clientDeviceOf(c, true, &refusal);
    if (!d)
        return refusal;
    // The row is written even if none existed. Unbinding a PC monitor that never registered
    // therefore stores bound 0, which overrides its default.
    m_db.exec(
        QStringLiteral("INSERT INTO pc_clients (device_id, bound, version, changed) VALUES (?, 0, '', ?) "
                       "ON CONFLICT (device_id) DO UPDATE SET bound = 0, version = '', changed = excluded.changed"),
        {d->value("id"), nowMs()});
    if (m_db.failed())
        return dbError(c);
    Answer a = ok(c);
    a.msg = pcText(c.lang, QStringLiteral("clientUnbound"));
    return a;
}

// ---- the operation log ---------------------------------------------------------------------------

void ApiPcClient::deviceMessage(const QString &topic, const QByteArray &payload)
{
    // Only topics of the form su/<product>/<token>/server are handled; "su/P/T/server" gives
    // product P and token T.
    const QStringList parts = topic.split(QLatin1Char('/'));
    if (parts.size() != 4 || parts[0] != QLatin1String("su") || parts[3] != QLatin1String("server"))
        return;
    const QJsonObject msg = QJsonDocument::fromJson(payload).object();
    const QString t = msg.value("t").toString();
    // A status is type M with an ops field, and a summary is type PC2M with a string v. Anything
    // else is dropped before the store is touched.
    const bool status = t == QLatin1String("M") && msg.contains(QLatin1String("ops"));
    const bool summary = t == QLatin1String("PC2M") && msg.value("v").isString();
    if (!status && !summary)
        return;
    if (!ensureSchema())
        return m_db.clearError();
    const auto d = m_db.row(QStringLiteral("SELECT id, product_name FROM devices WHERE token = ? AND product_name = ?"),
                            {parts[2], parts[1]});
    // Operations are logged only for BOOT_SWITCH products, even though the device lookup accepts
    // any product.
    if (d && status && productType(parts[1]) == QLatin1String("BOOT_SWITCH"))
        recordOperations(d->value("id").toLongLong(), msg.value("ops"));
    if (d && summary) {
        // A bound client's version as it reports it now.
        m_db.exec(QStringLiteral("UPDATE pc_clients SET version = ? WHERE device_id = ? AND bound = 1"),
                  {msg.value("v").toString().left(32), d->value("id")});
    }
    // Failures are cleared rather than reported, because no request waits on this path.
    m_db.clearError();
}

void ApiPcClient::recordOperations(qint64 deviceId, const QJsonValue &ops)
{
    const QJsonArray list = ops.toArray();
    // A card names only its latest few; anything else is not a card's report.
    if (list.size() > 16)
        return;
    bool added = false;
    for (const QJsonValue &v : list) {
        const QJsonObject op = v.toObject();
        const QString src = op.value("src").toString();
        // Bad entries are skipped one at a time. The upper bound of 9e15 stays below 2^53, so the
        // time converts to qint64 exactly.
        if (!wholeNumber(op.value("s"), 1, 5) || !wholeNumber(op.value("at"), 1, 9.0e15) || !knownSource(src))
            continue;
        // Because of the unique key, INSERT OR IGNORE returns 0 for an operation already stored,
        // including a cleared one, so only new operations set added.
        const qint64 n =
            m_db.exec(QStringLiteral("INSERT OR IGNORE INTO op_log (device_id, s, src, at) VALUES (?, ?, ?, ?)"),
                      {deviceId, op.value("s").toInt(), src, qint64(op.value("at").toDouble())});
        added = added || n > 0;
    }
    if (added) {
        // The log is trimmed only after something new arrives. It keeps the device's kMaxEntries
        // highest ids, cleared rows included.
        m_db.exec(QStringLiteral("DELETE FROM op_log WHERE device_id = ? AND id NOT IN "
                                 "(SELECT id FROM op_log WHERE device_id = ? ORDER BY id DESC LIMIT ?)"),
                  {deviceId, deviceId, kMaxEntries});
    }
}

// clientId is split into a product name and a chip id. An id that does not split is refused as a
// bad clientId before the store is read.
std::optional<QVariantMap> ApiPcClient::clientDeviceOf(const Call &c, bool ownerOnly, Answer *refusal)
{
    Params p(c.body);
    QString clientId, pn, chip;
    if (!p.text("clientId", &clientId)) {
        *refusal = badParam(c, p.badKey);
        return std::nullopt;
    }
    if (!splitClientId(clientId, &pn, &chip)) {
        *refusal = badParam(c, QStringLiteral("clientId"));
        return std::nullopt;
    }
    return deviceOf(c, QStringLiteral("product_name = ? AND chip_id = ?"), {pn, chip}, ownerOnly, refusal);
}

QJsonObject ApiPcClient::entryJson(const QVariantMap &row, Lang lang) const
{
    const int s = row.value("s").toInt();
    const QString src = row.value("src").toString();
    // The text is the operation's name followed by its source in parentheses, full-width ones for
    // Chinese. In English, s 2 from "app" gives "Power on (app)", while mains gives just the
    // operation's name.
    QString sw = pcText(lang, QStringLiteral("op%1").arg(s));
    if (src != QLatin1String("mains"))
        sw += lang == Lang::En ? QStringLiteral(" (%1)").arg(pcText(lang, QStringLiteral("src") + src))
                               : QStringLiteral("（%1）").arg(pcText(lang, QStringLiteral("src") + src));
    return QJsonObject{
        {"id", row.value("id").toLongLong()}, {"s", s}, {"sw", sw}, {"createTime", row.value("at").toLongLong()}};
}

Answer ApiPcClient::logHistory(Call &c)
{
    if (!ensureSchema())
        return dbError(c);
    Params p(c.body);
    QString token, product, direction;
    qint64 cursor = 0;
    if (!p.text("deviceToken", &token) || !p.text("product", &product) || !p.text("direction", &direction, false)
        || !p.integer("id", &cursor, false))
        return badParam(c, p.badKey);
    // direction defaults to refresh, and an id of 0 or none means starting from the newest entry.
    if (direction.isEmpty())
        direction = QStringLiteral("refresh");
    if (direction != QLatin1String("refresh") && direction != QLatin1String("load")) {
        Answer a = fail(c, "badParam");
        a.msg = pcText(c.lang, QStringLiteral("directionBad"));
        return a;
    }
    if (cursor < 0)
        return badParam(c, QStringLiteral("id"));
    Answer refusal;
    const auto d = deviceOf(c, QStringLiteral("token = ? AND product_name = ?"), {token, product}, false, &refusal);
    if (!d)
        return refusal;
    const QVariant deviceId = d->value("id");
    // A non-zero cursor must name an uncleared entry of this device. Otherwise the answer is
    // noData with its own text, or a store error if the lookup itself failed.
    if (cursor > 0
        && !m_db.value(QStringLiteral("SELECT id FROM op_log WHERE id = ? AND device_id = ? AND cleared = 0"),
                       {cursor, deviceId})
                .isValid()) {
        if (m_db.failed())
            return dbError(c);
        Answer a = fail(c, "noData");
        a.msg = pcText(c.lang, QStringLiteral("logCursorBad"));
        return a;
    }

    // One more row than a page tells whether more remain.
    QList<QVariantMap> rows;
    // There are three cases, all newest first: cursor 0 reads the newest entries, refresh reads
    // entries newer than the cursor, and load reads entries older than it.
    if (cursor == 0) {
        rows = m_db.rows(QStringLiteral("SELECT id, s, src, at FROM op_log WHERE device_id = ? AND cleared = 0 "
                                        "ORDER BY id DESC LIMIT ?"),
                         {deviceId, kPageSize + 1});
    } else if (direction == QLatin1String("refresh")) {
        rows =
            m_db.rows(QStringLiteral("SELECT id, s, src, at FROM op_log WHERE device_id = ? AND cleared = 0 AND id > ? "
                                     "ORDER BY id DESC LIMIT ?"),
                      {deviceId, cursor, kPageSize + 1});
    } else {
        rows =
            m_db.rows(QStringLiteral("SELECT id, s, src, at FROM op_log WHERE device_id = ? AND cleared = 0 AND id < ? "
                                     "ORDER BY id DESC LIMIT ?"),
                      {deviceId, cursor, kPageSize + 1});
    }
    if (m_db.failed())
        return dbError(c);
    // The extra row is never returned. For refresh, more means the newest page was sent and the
    // entries just above the cursor were left out.
    const bool more = rows.size() > kPageSize;
    QJsonArray list;
    for (int i = 0; i < rows.size() && i < kPageSize; ++i)
        list.append(entryJson(rows.at(i), c.lang));
    return ok(c, QJsonObject{{"list", list}, {"more", more}});
}

Answer ApiPcClient::cleanLog(Call &c)
{
    if (!ensureSchema())
        return dbError(c);
    Params p(c.body);
    QString token, product;
    if (!p.text("deviceToken", &token) || !p.text("product", &product))
        return badParam(c, p.badKey);
    Answer refusal;
    // Only the owner clears the log; a user the card is shared with reads it.
    const auto d = deviceOf(c, QStringLiteral("token = ? AND product_name = ?"), {token, product}, true, &refusal);
    if (!d)
        return refusal;
    // Cleared entries stay as seen (hidden), so that the card's next status, which still names its
    // latest operations, does not bring them back.
    m_db.exec(QStringLiteral("UPDATE op_log SET cleared = 1 WHERE device_id = ?"), {d->value("id")});
    if (m_db.failed())
        return dbError(c);
    Answer a = ok(c);
    a.msg = pcText(c.lang, QStringLiteral("logCleared"));
    return a;
}

} // namespace cloudsim
