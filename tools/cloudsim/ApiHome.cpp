// Devices, rooms, the catalogue and the application update.
#include "CloudService.h"

#include "Params.h"
#include "Products.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSet>

namespace cloudsim {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A device is online while its last status is this fresh.
constexpr qint64 kOnlineWindowMs = 15 * 1000;

bool splitClientId(const QString &clientId, QString *pn, QString *chip)
{
    const qsizetype at = clientId.indexOf(QLatin1Char('_'));
    if (at <= 0)
        return false;
    *pn = clientId.left(at);
    *chip = clientId.mid(at + 1);
    return isPlainWord(*pn, 1, 32) && isPlainWord(*chip, 4, 32);
}

bool validIconName(const QString &s)
{
    if (s.isEmpty() || s.size() > 64)
        return false;
    for (const QChar ch : s) {
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('-') || ch == QLatin1Char('.')))
            return false;
    }
    return true;
}

// Compares dot-separated versions part by part; true when a is newer than b.
bool newer(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i].toInt() : 0;
        const int y = i < pb.size() ? pb[i].toInt() : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace

bool CloudService::roomBelongs(qint64 uid, qint64 roomId)
{
    return m_db.value(QStringLiteral("SELECT id FROM rooms WHERE id = ? AND uid = ?"), {roomId, uid}).isValid();
}

QJsonObject CloudService::deviceEntry(const QVariantMap &d, bool shared, const QString &roomName) const
{
    const QString token = d.value("token").toString();
    const LiveState live = m_live.value(token);
    const bool online = live.online && nowMs() - live.lastTime <= kOnlineWindowMs;
    const QString pn = d.value("product_name").toString();
    return QJsonObject{
        {"id", d.value("id").toLongLong()},
        {"productName", pn},
        {"myIcon", d.value("my_icon").toString()},
        {"deviceName", d.value("device_name").toString()},
        {"onStatus", online ? 1 : 0},
        {"otaStatus", live.ota},
        {"sleepStatus", live.sleep},
        {"type", productType(pn)},
        {"roomName", roomName},
        {"roomId", d.value("room_id").toLongLong()},
        {"chipId", d.value("chip_id").toString()},
        // The last status travels as JSON text, as the service has always sent it.
        {"lastMsg", live.lastMsg.isEmpty() ? QString()
                                           : QString::fromUtf8(QJsonDocument(live.lastMsg).toJson(QJsonDocument::Compact))},
        {"lastTime", live.lastTime},
        {"token", token},
        {"share", shared ? 1 : 0},
        {"mode", QStringLiteral("app")},
        {"fwVersion", d.value("fw_version").toString()},
    };
}

Answer CloudService::deviceList(Call &c)
{
    QJsonArray devices;
    const QList<QVariantMap> own = m_db.rows(
        QStringLiteral("SELECT d.*, r.name AS room_name FROM devices d LEFT JOIN rooms r ON r.id = d.room_id "
                       "AND r.uid = d.owner_uid WHERE d.owner_uid = ? ORDER BY d.bound, d.id"),
        {c.uid});
    for (const QVariantMap &d : own)
        devices.append(deviceEntry(d, false, d.value("room_name").toString()));
    const QList<QVariantMap> shared = m_db.rows(
        QStringLiteral("SELECT d.id, d.product_name, d.chip_id, d.token, d.fw_version, s.device_name, s.my_icon, "
                       "s.room_id, r.name AS room_name FROM shares s JOIN devices d ON d.id = s.device_id "
                       "LEFT JOIN rooms r ON r.id = s.room_id AND r.uid = s.to_uid "
                       "WHERE s.to_uid = ? AND s.agree = 1 ORDER BY s.share_time, s.id"),
        {c.uid});
    for (const QVariantMap &d : shared)
        devices.append(deviceEntry(d, true, d.value("room_name").toString()));

    QJsonArray homes;
    QJsonArray rooms;
    const QList<QVariantMap> homeRows =
        m_db.rows(QStringLiteral("SELECT id, name FROM homes WHERE uid = ? ORDER BY id"), {c.uid});
    for (const QVariantMap &h : homeRows)
        homes.append(QJsonObject{{"id", h.value("id").toLongLong()}, {"name", h.value("name").toString()}});
    const QList<QVariantMap> roomRows =
        m_db.rows(QStringLiteral("SELECT id, name FROM rooms WHERE uid = ? ORDER BY sort, id"), {c.uid});
    for (const QVariantMap &r : roomRows)
        rooms.append(QJsonObject{{"id", r.value("id").toLongLong()}, {"roomName", r.value("name").toString()}});
    const qint64 sharedToMe =
        m_db.value(QStringLiteral("SELECT COUNT(*) FROM shares WHERE to_uid = ?"), {c.uid}).toLongLong();
    return ok(c, QJsonObject{{"deviceList", devices},
                             {"roomList", rooms},
                             {"homeList", homes},
                             {"noReadMsgCount", 0},
                             {"sharMeDeviceCount", sharedToMe}});
}

Answer CloudService::deviceUpdate(Call &c)
{
    Params p(c.body);
    qint64 id = 0;
    QString key;
    if (!p.integer("id", &id) || !p.text("key", &key))
        return badParam(c, p.badKey);
    const auto d = m_db.row(QStringLiteral("SELECT owner_uid FROM devices WHERE id = ?"), {id});
    if (!d)
        return fail(c, "deviceUnknown");
    if (d->value("owner_uid").toLongLong() != c.uid)
        return fail(c, "deviceNotYours");
    if (key == QLatin1String("deviceName")) {
        QString v;
        if (!p.text("value", &v))
            return badParam(c, p.badKey);
        v = v.trimmed();
        if (v.isEmpty() || v.size() > 32)
            return fail(c, "deviceNameBad");
        m_db.exec(QStringLiteral("UPDATE devices SET device_name = ? WHERE id = ?"), {v, id});
    } else if (key == QLatin1String("myIcon")) {
        QString v;
        if (!p.text("value", &v))
            return badParam(c, p.badKey);
        if (!validIconName(v))
            return badParam(c, QStringLiteral("value"));
        m_db.exec(QStringLiteral("UPDATE devices SET my_icon = ? WHERE id = ?"), {v, id});
    } else if (key == QLatin1String("roomId")) {
        qint64 room = 0;
        if (!p.integer("value", &room))
            return badParam(c, p.badKey);
        if (room != 0 && !roomBelongs(c.uid, room))
            return fail(c, "roomUnknown");
        m_db.exec(QStringLiteral("UPDATE devices SET room_id = ? WHERE id = ?"), {room, id});
    } else {
        return fail(c, "keyBad");
    }
    return ok(c, QJsonObject{{"id", id}, {"key", key}, {"value", c.body.value("value")}});
}

Answer CloudService::deviceShareUpdate(Call &c)
{
    Params p(c.body);
    qint64 id = 0;
    QString key;
    if (!p.integer("id", &id) || !p.text("key", &key))
        return badParam(c, p.badKey);
    const auto s = m_db.row(QStringLiteral("SELECT id FROM shares WHERE device_id = ? AND to_uid = ? AND agree = 1"),
                            {id, c.uid});
    if (!s)
        return fail(c, "deviceUnknown");
    const qint64 shareId = s->value("id").toLongLong();
    if (key == QLatin1String("deviceName")) {
        QString v;
        if (!p.text("value", &v))
            return badParam(c, p.badKey);
        v = v.trimmed();
        if (v.isEmpty() || v.size() > 32)
            return fail(c, "deviceNameBad");
        m_db.exec(QStringLiteral("UPDATE shares SET device_name = ? WHERE id = ?"), {v, shareId});
    } else if (key == QLatin1String("myIcon")) {
        QString v;
        if (!p.text("value", &v))
            return badParam(c, p.badKey);
        if (!validIconName(v))
            return badParam(c, QStringLiteral("value"));
        m_db.exec(QStringLiteral("UPDATE shares SET my_icon = ? WHERE id = ?"), {v, shareId});
    } else if (key == QLatin1String("roomId")) {
        qint64 room = 0;
        if (!p.integer("value", &room))
            return badParam(c, p.badKey);
        if (room != 0 && !roomBelongs(c.uid, room))
            return fail(c, "roomUnknown");
        m_db.exec(QStringLiteral("UPDATE shares SET room_id = ? WHERE id = ?"), {room, shareId});
    } else {
        return fail(c, "keyBad");
    }
    return ok(c, QJsonObject{{"id", id}, {"key", key}, {"value", c.body.value("value")}});
}

Answer CloudService::deviceUnbind(Call &c)
{
    Params p(c.body);
    QString clientId, pn, chip;
    if (!p.text("clientId", &clientId))
        return badParam(c, p.badKey);
    if (!splitClientId(clientId, &pn, &chip))
        return fail(c, "deviceUnknown");
    const auto d = m_db.row(
        QStringLiteral("SELECT id, owner_uid, token FROM devices WHERE product_name = ? AND chip_id = ?"), {pn, chip});
    if (!d)
        return fail(c, "deviceUnknown");
    const qint64 id = d->value("id").toLongLong();
    bool reset = false;
    if (d->value("owner_uid").toLongLong() == c.uid) {
        reset = true;
        m_db.begin();
        m_db.exec(QStringLiteral("DELETE FROM shares WHERE device_id = ?"), {id});
        m_db.exec(QStringLiteral("UPDATE devices SET owner_uid = NULL, claim_uid = NULL, device_name = '', "
                                 "my_icon = 'logo', room_id = 0, bound = 0 WHERE id = ?"),
                  {id});
        if (m_db.failed()) {
            m_db.rollback();
            return dbError(c);
        }
        m_db.commit();
    } else if (m_db.exec(QStringLiteral("DELETE FROM shares WHERE device_id = ? AND to_uid = ?"), {id, c.uid}) <= 0) {
        // A user to whom the device is shared gives the share back; anyone else may not touch it.
        return fail(c, "deviceNotYours");
    }
    writeBrokerFiles(true);
    if (reset) {
        // The former owner loses the right to publish to the device with this very answer, so the
        // reset the client sends after it would be dropped by the broker: the cloud sends it.
        const QString token = d->value("token").toString();
        const QString tk = QString::fromLatin1(
            QCryptographicHash::hash((token + pn + QStringLiteral("RT")).toUtf8(), QCryptographicHash::Md5).toHex());
        m_broker.publish(QStringLiteral("su/%1/%2/client").arg(pn, token),
                         QJsonDocument(QJsonObject{{"c", "RT"}, {"tk", tk}}).toJson(QJsonDocument::Compact));
    }
    return ok(c, QJsonObject{}, "unbound");
}

Answer CloudService::shareAdd(Call &c)
{
    Params p(c.body);
    QString token, phone;
    if (!p.text("token", &token) || !p.text("telphone", &phone))
        return badParam(c, p.badKey);
    if (!isTelphone(phone))
        return fail(c, "phoneBad");
    const auto d = m_db.row(QStringLiteral("SELECT id, owner_uid, device_name, my_icon FROM devices WHERE token = ?"),
                            {token});
    if (!d)
        return fail(c, "deviceUnknown");
    if (d->value("owner_uid").toLongLong() != c.uid)
        return fail(c, "deviceNotYours");
    const auto to = m_db.row(QStringLiteral("SELECT id FROM users WHERE phone = ?"), {phone});
    if (!to)
        return fail(c, "shareUserUnknown");
    const qint64 toUid = to->value("id").toLongLong();
    if (toUid == c.uid)
        return fail(c, "shareSelf");
    const qint64 id = d->value("id").toLongLong();
    if (m_db.value(QStringLiteral("SELECT id FROM shares WHERE device_id = ? AND to_uid = ?"), {id, toUid}).isValid())
        return fail(c, "shareTwice");
    m_db.exec(QStringLiteral("INSERT INTO shares (device_id, from_uid, to_uid, agree, device_name, my_icon, room_id, "
                             "share_time) VALUES (?, ?, ?, 0, ?, ?, 0, ?)"),
              {id, c.uid, toUid, d->value("device_name"), d->value("my_icon"), nowMs()});
    return ok(c, QJsonObject{}, "shared");
}

Answer CloudService::deviceRoomBind(Call &c)
{
    Params p(c.body);
    qint64 id = 0, room = 0;
    if (!p.integer("deviceId", &id) || !p.integer("roomId", &room))
        return badParam(c, p.badKey);
    if (room != 0 && !roomBelongs(c.uid, room))
        return fail(c, "roomUnknown");
    if (m_db.exec(QStringLiteral("UPDATE devices SET room_id = ? WHERE id = ? AND owner_uid = ?"), {room, id, c.uid}) > 0)
        return ok(c);
    if (m_db.exec(QStringLiteral("UPDATE shares SET room_id = ? WHERE device_id = ? AND to_uid = ? AND agree = 1"),
                  {room, id, c.uid})
        > 0)
        return ok(c);
    return fail(c, "deviceUnknown");
}

Answer CloudService::deviceConnect(Call &c)
{
    Params p(c.body);
    QString clientId, pn, chip;
    if (!p.text("clientId", &clientId))
        return badParam(c, p.badKey);
    if (!splitClientId(clientId, &pn, &chip))
        return fail(c, "deviceNotReg");
    if (!m_db.value(QStringLiteral("SELECT id FROM devices WHERE product_name = ? AND chip_id = ?"), {pn, chip}).isValid())
        return fail(c, "deviceNotReg");
    return ok(c);
}

Answer CloudService::deviceBind(Call &c)
{
    Params p(c.body);
    QString name, icon, clientId, productName, pn, chip;
    qint64 room = 0;
    if (!p.text("deviceName", &name) || !p.text("myIcon", &icon, false) || !p.text("clientId", &clientId)
        || !p.integer("roomId", &room, false) || !p.text("productName", &productName))
        return badParam(c, p.badKey);
    name = name.trimmed();
    if (name.isEmpty() || name.size() > 32)
        return fail(c, "deviceNameBad");
    if (!splitClientId(clientId, &pn, &chip))
        return fail(c, "deviceNotReg");
    if (pn != productName)
        return fail(c, "productBad");
    if (icon.isEmpty())
        icon = QStringLiteral("logo");
    if (!validIconName(icon))
        return badParam(c, QStringLiteral("myIcon"));
    if (room != 0 && !roomBelongs(c.uid, room))
        return fail(c, "roomUnknown");
    const auto d = m_db.row(
        QStringLiteral("SELECT id, owner_uid, claim_uid FROM devices WHERE product_name = ? AND chip_id = ?"), {pn, chip});
    if (!d)
        return fail(c, "deviceNotReg");
    const QVariant owner = d->value("owner_uid");
    if (!owner.isNull() && owner.toLongLong() != c.uid)
        return fail(c, "deviceTaken");
    // An unbound device may be bound only by the user who gave it its network during provisioning.
    if (owner.isNull() && d->value("claim_uid").toLongLong() != c.uid)
        return fail(c, "deviceTaken");
    m_db.exec(QStringLiteral("UPDATE devices SET owner_uid = ?, device_name = ?, my_icon = ?, room_id = ?, bound = ? "
                             "WHERE id = ?"),
              {c.uid, name, icon, room, nowMs(), d->value("id")});
    writeBrokerFiles(true);
    return ok(c, QJsonObject{{"id", d->value("id").toLongLong()}}, "bound");
}

Answer CloudService::productTreeList(Call &c)
{
    return ok(c, productTree(c.lang, m_config.publicBase));
}

// ---- rooms -----------------------------------------------------------------------------------

Answer CloudService::roomAdd(Call &c)
{
    Params p(c.body);
    QString name;
    qint64 home = 0;
    if (!p.text("roomName", &name) || !p.integer("homeId", &home))
        return badParam(c, p.badKey);
    name = name.trimmed();
    if (name.isEmpty() || name.size() > 20)
        return fail(c, "roomNameBad");
    if (!m_db.value(QStringLiteral("SELECT id FROM homes WHERE id = ? AND uid = ?"), {home, c.uid}).isValid())
        return fail(c, "homeUnknown");
    if (m_db.value(QStringLiteral("SELECT id FROM rooms WHERE home_id = ? AND name = ?"), {home, name}).isValid())
        return fail(c, "roomNameTaken");
    const qint64 sort =
        m_db.value(QStringLiteral("SELECT COALESCE(MAX(sort), 0) + 1 FROM rooms WHERE uid = ?"), {c.uid}).toLongLong();
    qint64 id = 0;
    m_db.exec(QStringLiteral("INSERT INTO rooms (home_id, uid, name, sort) VALUES (?, ?, ?, ?)"),
              {home, c.uid, name, sort}, &id);
    return ok(c, QJsonObject{{"id", id}, {"roomName", name}});
}

Answer CloudService::roomUpdate(Call &c)
{
    Params p(c.body);
    QString name;
    qint64 room = 0;
    if (!p.integer("roomId", &room) || !p.text("roomName", &name))
        return badParam(c, p.badKey);
    name = name.trimmed();
    if (name.isEmpty() || name.size() > 20)
        return fail(c, "roomNameBad");
    const auto r = m_db.row(QStringLiteral("SELECT home_id FROM rooms WHERE id = ? AND uid = ?"), {room, c.uid});
    if (!r)
        return fail(c, "roomUnknown");
    if (m_db.value(QStringLiteral("SELECT id FROM rooms WHERE home_id = ? AND name = ? AND id <> ?"),
                   {r->value("home_id"), name, room})
            .isValid())
        return fail(c, "roomNameTaken");
    m_db.exec(QStringLiteral("UPDATE rooms SET name = ? WHERE id = ?"), {name, room});
    return ok(c, QJsonObject{{"id", room}, {"roomName", name}});
}

Answer CloudService::roomDelete(Call &c)
{
    Params p(c.body);
    qint64 room = 0;
    if (!p.integer("roomId", &room))
        return badParam(c, p.badKey);
    if (!roomBelongs(c.uid, room))
        return fail(c, "roomUnknown");
    m_db.begin();
    // The room's devices stay, without a room.
    m_db.exec(QStringLiteral("UPDATE devices SET room_id = 0 WHERE room_id = ? AND owner_uid = ?"), {room, c.uid});
    m_db.exec(QStringLiteral("UPDATE shares SET room_id = 0 WHERE room_id = ? AND to_uid = ?"), {room, c.uid});
    m_db.exec(QStringLiteral("DELETE FROM rooms WHERE id = ?"), {room});
    if (m_db.failed()) {
        m_db.rollback();
        return dbError(c);
    }
    m_db.commit();
    return ok(c);
}

Answer CloudService::roomSort(Call &c)
{
    Params p(c.body);
    QJsonArray ids;
    if (!p.list("roomIdsList", &ids))
        return badParam(c, p.badKey);
    if (ids.size() > 1000)
        return fail(c, "roomOrderBad");
    QList<qint64> order;
    QSet<qint64> seen;
    for (const QJsonValue &v : ids) {
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d != qint64(d))
            return badParam(c, QStringLiteral("roomIdsList"));
        const qint64 id = qint64(d);
        if (id == 0)
            continue; // the all-devices room is not stored
        if (seen.contains(id) || !roomBelongs(c.uid, id))
            return fail(c, "roomOrderBad");
        seen.insert(id);
        order << id;
    }
    m_db.begin();
    int pos = 0;
    for (qint64 id : order)
        m_db.exec(QStringLiteral("UPDATE rooms SET sort = ? WHERE id = ?"), {++pos, id});
    // Rooms left out of the list keep their relative order behind the listed ones.
    const QList<QVariantMap> rest =
        m_db.rows(QStringLiteral("SELECT id FROM rooms WHERE uid = ? ORDER BY sort, id"), {c.uid});
    for (const QVariantMap &r : rest) {
        if (!seen.contains(r.value("id").toLongLong()))
            m_db.exec(QStringLiteral("UPDATE rooms SET sort = ? WHERE id = ?"), {++pos, r.value("id")});
    }
    if (m_db.failed()) {
        m_db.rollback();
        return dbError(c);
    }
    m_db.commit();
    return ok(c);
}

// ---- public ----------------------------------------------------------------------------------

Answer CloudService::appUpdate(Call &c)
{
    Params p(c.body);
    QString appName, version, platform, package, build;
    if (!p.text("appName", &appName, false) || !p.text("version", &version) || !p.text("platformName", &platform, false)
        || !p.text("packageName", &package, false))
        return badParam(c, p.badKey);
    // The build number may come as text or as a number.
    if (p.has("buildNumber") && !c.body.value("buildNumber").isString() && !c.body.value("buildNumber").isDouble())
        return badParam(c, QStringLiteral("buildNumber"));
    if (!newer(m_config.latestAppVersion, version))
        return fail(c, "latest");
    const bool en = c.lang == Lang::En;
    return ok(c,
              QJsonObject{
                  {"force", 0},
                  {"forceUrl", 1},
                  {"updateUrl", m_config.publicBase + QStringLiteral("/site/download")},
                  {"title", text(c.lang, "newVersion")},
                  {"version", m_config.latestAppVersion},
                  {"changelog", en ? QStringLiteral("- Improvements and fixes") : QStringLiteral("- 改进与修复")},
              },
              "newVersion");
}

} // namespace cloudsim
