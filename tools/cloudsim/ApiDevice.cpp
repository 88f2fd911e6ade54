// Devices, sharing, binding, the catalogue and device registration.
#include "ApiDevice.h"

#include "CloudService.h"
#include "Crypto.h"
#include "Params.h"
#include "Products.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace cloudsim {


namespace {

// A device is online while its last status is this fresh.
constexpr qint64 kOnlineWindowMs = 15 * 1000;

// Accepts 1 to 64 characters, each a letter, digit, '_', '-' or '.'; isLetterOrNumber accepts
// letters and digits outside ASCII too.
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

} // namespace

// The first flag is true on every handler here that reads c.uid; device_connect is the only one
// with it false.
QList<Endpoint> ApiDevice::endpoints()
{
    return {
        api("device/device_list_v2", true, false, &ApiDevice::deviceList),
        api("device/device_update", true, true, &ApiDevice::deviceUpdate),
        api("device/device_share_update", true, true, &ApiDevice::deviceShareUpdate),
        api("device/device_unbind", true, true, &ApiDevice::deviceUnbind),
        api("device/share_add", true, true, &ApiDevice::shareAdd),
        api("device/device_room_bind", true, true, &ApiDevice::deviceRoomBind),
        api("device/device_connect", false, false, &ApiDevice::deviceConnect),
        api("device/device_bind", true, true, &ApiDevice::deviceBind),
        api("product/product_tree_list", true, false, &ApiDevice::productTreeList),
    };
}

// The caller chooses the row: for shared devices the name, icon and room come from the share row,
// so shared and roomName come in from outside.
QJsonObject ApiDevice::deviceEntry(const QVariantMap &d, bool shared, const QString &roomName) const
{
    const QString token = d.value("token").toString();
    const LiveState live = m_cloud.liveState(token);
    // Online needs the live flag and a status under 15000 ms old: a status 20 s old shows onStatus
    // 0 even while live.online is true.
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
        {"lastMsg",
         live.lastMsg.isEmpty() ? QString()
                                : QString::fromUtf8(QJsonDocument(live.lastMsg).toJson(QJsonDocument::Compact))},
        {"lastTime", live.lastTime},
        {"token", token},
        {"share", shared ? 1 : 0},
        {"mode", QStringLiteral("app")},
        {"fwVersion", d.value("fw_version").toString()},
    };
}

Answer ApiDevice::deviceList(Call &c)
{
    QJsonArray devices;
    // Own devices come ordered by bound time then id; the room is joined only when it belongs to
    // the owner, otherwise room_name is null and shows as an empty name.
    const QList<QVariantMap> own =
        m_db.rows(QStringLiteral("SELECT d.*, r.name AS room_name FROM devices d LEFT JOIN rooms r ON r.id = d.room_id "
                                 "AND r.uid = d.owner_uid WHERE d.owner_uid = ? ORDER BY d.bound, d.id"),
                  {c.uid});
    for (const QVariantMap &d : own)
        devices.append(deviceEntry(d, false, d.value("room_name").toString()));
    // Only accepted shares (agree = 1) are listed, with the name, icon and room the recipient gave
    // them.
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
    // This count has no agree filter, so it includes shares not yet accepted.
    const qint64 sharedToMe =
        m_db.value(QStringLiteral("SELECT COUNT(*) FROM shares WHERE to_uid = ?"), {c.uid}).toLongLong();
    // noReadMsgCount is always 0.
    return ok(c,
              QJsonObject{{"deviceList", devices},
                          {"roomList", rooms},
                          {"homeList", homes},
                          {"noReadMsgCount", 0},
                          {"sharMeDeviceCount", sharedToMe}});
}

Answer ApiDevice::deviceUpdate(Call &c)
{
    Params p(c.body);
    qint64 id = 0;
    QString key;
    if (!p.integer("id", &id) || !p.text("key", &key))
        return badParam(c, p.badKey);
    // An unknown id is reported before ownership is checked; only the owner may change the device
    // row.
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
        // Room 0 means no room; any other id must belong to the caller.
        if (room != 0 && !roomBelongs(c.uid, room))
            return fail(c, "roomUnknown");
        m_db.exec(QStringLiteral("UPDATE devices SET room_id = ? WHERE id = ?"), {room, id});
    } else {
        return fail(c, "keyBad");
    }
    // The value echoed back is the raw one from the body, before trimming.
    return ok(c, QJsonObject{{"id", id}, {"key", key}, {"value", c.body.value("value")}});
}

Answer ApiDevice::deviceShareUpdate(Call &c)
{
    Params p(c.body);
    qint64 id = 0;
    QString key;
    if (!p.integer("id", &id) || !p.text("key", &key))
        return badParam(c, p.badKey);
    // Only the recipient of an accepted share may change it, and the changes go to the share row,
    // never to the device.
    const auto s =
        m_db.row(QStringLiteral("SELECT id FROM shares WHERE device_id = ? AND to_uid = ? AND agree = 1"), {id, c.uid});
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

Answer ApiDevice::deviceUnbind(Call &c)
{
    Params p(c.body);
    QString clientId, pn, chip;
    if (!p.text("clientId", &clientId))
        return badParam(c, p.badKey);
    // A clientId that doesn't split into product and chip is reported as an unknown device.
    if (!splitClientId(clientId, &pn, &chip))
        return fail(c, "deviceUnknown");
    const auto d = m_db.row(
        QStringLiteral("SELECT id, owner_uid, token FROM devices WHERE product_name = ? AND chip_id = ?"), {pn, chip});
    if (!d)
        return fail(c, "deviceUnknown");
    const qint64 id = d->value("id").toLongLong();
    // The owner frees the device: all its shares go and the device row returns to unowned, in one
    // transaction.
    if (d->value("owner_uid").toLongLong() == c.uid) {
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
    // The device's reset is the application's: it sends it on its own session before it asks for the
    // unbinding, while the owner may still reach the device. From here on the owner may not.
    writeBrokerFiles(true);
    return ok(c, QJsonObject{}, "unbound");
}

Answer ApiDevice::shareAdd(Call &c)
{
    Params p(c.body);
    QString token, phone;
    // The device is named by its token and the recipient by phone number.
    if (!p.text("token", &token) || !p.text("telphone", &phone))
        return badParam(c, p.badKey);
    if (!isTelphone(phone))
        return fail(c, "phoneBad");
    const auto d =
        m_db.row(QStringLiteral("SELECT id, owner_uid, device_name, my_icon FROM devices WHERE token = ?"), {token});
    if (!d)
        return fail(c, "deviceUnknown");
    if (d->value("owner_uid").toLongLong() != c.uid)
        return fail(c, "deviceNotYours");
    const auto to = m_db.row(QStringLiteral("SELECT id FROM users WHERE phone = ?"), {phone});
    if (!to)
        return fail(c, "shareUserUnknown");
    const qint64 toUid = to->value("id").toLongLong();
    // Sharing with oneself is refused after the recipient is found.
    if (toUid == c.uid)
        return fail(c, "shareSelf");
    const qint64 id = d->value("id").toLongLong();
    // A device is shared at most once with the same user, whether or not the earlier share was
    // accepted.
    if (m_db.value(QStringLiteral("SELECT id FROM shares WHERE device_id = ? AND to_uid = ?"), {id, toUid}).isValid())
        return fail(c, "shareTwice");
    // The share starts unaccepted (agree = 0) with the owner's name and icon and no room;
    // deviceList shows it only once agree is 1.
    m_db.exec(QStringLiteral("INSERT INTO shares (device_id, from_uid, to_uid, agree, device_name, my_icon, room_id, "
                             "share_time) VALUES (?, ?, ?, 0, ?, ?, 0, ?)"),
              {id, c.uid, toUid, d->value("device_name"), d->value("my_icon"), nowMs()});
    return ok(c, QJsonObject{}, "shared");
}

Answer ApiDevice::deviceRoomBind(Call &c)
{
    Params p(c.body);
    qint64 id = 0, room = 0;
    if (!p.integer("deviceId", &id) || !p.integer("roomId", &room))
        return badParam(c, p.badKey);
    if (room != 0 && !roomBelongs(c.uid, room))
        return fail(c, "roomUnknown");
    // The owner's row is tried first and then an accepted share; exec returns the rows changed, so
    // 0 on both means the caller has neither.
    if (m_db.exec(QStringLiteral("UPDATE devices SET room_id = ? WHERE id = ? AND owner_uid = ?"), {room, id, c.uid})
        > 0)
        return ok(c);
    if (m_db.exec(QStringLiteral("UPDATE shares SET room_id = ? WHERE device_id = ? AND to_uid = ? AND agree = 1"),
                  {room, id, c.uid})
        > 0)
        return ok(c);
    return fail(c, "deviceUnknown");
}

Answer ApiDevice::deviceConnect(Call &c)
{
    Params p(c.body);
    QString clientId, pn, chip;
    if (!p.text("clientId", &clientId))
        return badParam(c, p.badKey);
    if (!splitClientId(clientId, &pn, &chip))
        return fail(c, "deviceNotReg");
    // Only registration is checked here; ownership and claims play no part.
    if (!m_db.value(QStringLiteral("SELECT id FROM devices WHERE product_name = ? AND chip_id = ?"), {pn, chip})
             .isValid())
        return fail(c, "deviceNotReg");
    return ok(c);
}

Answer ApiDevice::deviceBind(Call &c)
{
    Params p(c.body);
    QString name, icon, clientId, productName, pn, chip;
    qint64 room = 0;
    // The icon and room are optional; an empty icon falls back to the product's icon below.
    if (!p.text("deviceName", &name) || !p.text("myIcon", &icon, false) || !p.text("clientId", &clientId)
        || !p.integer("roomId", &room, false) || !p.text("productName", &productName))
        return badParam(c, p.badKey);
    name = name.trimmed();
    if (name.isEmpty() || name.size() > 32)
        return fail(c, "deviceNameBad");
    if (!splitClientId(clientId, &pn, &chip))
        return fail(c, "deviceNotReg");
    // The productName sent must equal the product part of clientId.
    if (pn != productName)
        return fail(c, "productBad");
    // Without a choice the device takes its product's icon, which the application draws itself.
    if (icon.isEmpty()) {
        const Product *product = findProduct(productName);
        // An unknown product falls back to the "logo" icon.
        icon = product ? QString::fromLatin1(product->icon) : QStringLiteral("logo");
    }
    if (!validIconName(icon))
        return badParam(c, QStringLiteral("myIcon"));
    if (room != 0 && !roomBelongs(c.uid, room))
        return fail(c, "roomUnknown");
    const auto d =
        m_db.row(QStringLiteral("SELECT id, owner_uid, claim_uid FROM devices WHERE product_name = ? AND chip_id = ?"),
                 {pn, chip});
    if (!d)
        return fail(c, "deviceNotReg");
    // A null owner means the device is unbound; a device bound to someone else is refused.
    const QVariant owner = d->value("owner_uid");
    if (!owner.isNull() && owner.toLongLong() != c.uid)
        return fail(c, "deviceTaken");
    // An unbound device may be bound only by the user who gave it its network during provisioning.
    if (owner.isNull() && d->value("claim_uid").toLongLong() != c.uid)
        return fail(c, "deviceTaken");
    // The bound column holds the binding time, which deviceList uses to order own devices.
    m_db.exec(QStringLiteral("UPDATE devices SET owner_uid = ?, device_name = ?, my_icon = ?, room_id = ?, bound = ? "
                             "WHERE id = ?"),
              {c.uid, name, icon, room, nowMs(), d->value("id")});
    // The broker files are rewritten so the new owner's access to the device takes effect.
    writeBrokerFiles(true);
    return ok(c, QJsonObject{{"id", d->value("id").toLongLong()}}, "bound");
}

Answer ApiDevice::productTreeList(Call &c)
{
    // The catalogue follows the caller's language, and publicBase is passed along with it.
    return ok(c, productTree(c.lang, m_config.publicBase));
}

// ---- device side -----------------------------------------------------------------------------

Answer ApiDevice::registerDevice(const QByteArray &bodyBytes)
{
    // No user session applies here, so a Call is made with English and this path just for the
    // answer.
    Call c;
    c.lang = Lang::En;
    c.path = QStringLiteral("device/register");
    // Bodies over 65536 bytes are refused with 413 before any parsing.
    if (bodyBytes.size() > 64 * 1024)
        return refuse(c, "tooLarge", 413);
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(bodyBytes, &perr);
    // Anything but a JSON object, including a parse failure, is refused with 400.
    if (!doc.isObject())
        return refuse(c, "badDocument", 400);
    const QJsonObject body = doc.object();
    Params p(body);
    QString pn, chip, role, key, fw;
    qint64 claimUid = 0;
    // fw and uid are optional; uid names the user who provisioned the device.
    if (!p.text("productName", &pn) || !p.text("chipId", &chip) || !p.text("role", &role) || !p.text("key", &key)
        || !p.text("fw", &fw, false) || !p.integer("uid", &claimUid, false))
        return badParam(c, p.badKey);
    if (!findProduct(pn) || !isPlainWord(chip, 4, 32))
        return badParam(c, QStringLiteral("chipId"));
    if (role != QLatin1String("device") && role != QLatin1String("pcclient"))
        return badParam(c, QStringLiteral("role"));
    // Every device carries a key made from the family's factory secret and its own identity.
    const QByteArray expected =
        crypto::hmacSha256(m_cloud.factoryKey(), (role + QLatin1Char(':') + pn + QLatin1Char('_') + chip).toUtf8())
            .toHex();
    if (!crypto::equalConstantTime(key.toLatin1(), expected))
        return refuse(c, "deviceKeyBad", 403);

    auto row = m_db.row(
        QStringLiteral("SELECT id, token, owner_uid FROM devices WHERE product_name = ? AND chip_id = ?"), {pn, chip});
    bool changed = false;
    // A pcclient never creates a row: the device must already be registered and its product type
    // must be BOOT_SWITCH.
    if (role == QLatin1String("pcclient")) {
        if (!row || productType(pn) != QLatin1String("BOOT_SWITCH"))
            return fail(c, "deviceNotReg", 400);
    } else if (!row) {
        // The first registration creates the row with a random token and firmware "1.0.0" when fw
        // is empty.
        m_db.exec(QStringLiteral("INSERT INTO devices (product_name, chip_id, token, fw_version, registered) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {pn, chip, crypto::randomHex(8), fw.isEmpty() ? QStringLiteral("1.0.0") : fw, nowMs()});
        changed = true;
        // The row is read again so the new id and token are at hand below.
        row =
            m_db.row(QStringLiteral("SELECT id, token, owner_uid FROM devices WHERE product_name = ? AND chip_id = ?"),
                     {pn, chip});
    } else if (!fw.isEmpty()) {
        m_db.exec(QStringLiteral("UPDATE devices SET fw_version = ? WHERE id = ?"), {fw, row->value("id")});
    }
    // A claim is recorded only for role device, a positive uid and an unowned device; deviceBind
    // later accepts only the claiming user.
    if (role == QLatin1String("device") && claimUid > 0 && row && row->value("owner_uid").isNull()) {
        // The user who handed the device its network may bind it.
        m_db.exec(QStringLiteral("UPDATE devices SET registered = ?, claim_uid = ? WHERE id = ?"),
                  {nowMs(), claimUid, row->value("id")});
    }
    // A query failure, or a row still missing after the insert, ends as a database error.
    if (m_db.failed() || !row)
        return dbError(c);
    // The broker files are rewritten only when a new device row was made.
    if (changed)
        writeBrokerFiles(true);
    // The broker user is p_ for a pcclient or d_ for a device, followed by product and chip, e.g.
    // d_P_C0FFEE.
    const QString user =
        (role == QLatin1String("pcclient") ? QStringLiteral("p_%1_%2") : QStringLiteral("d_%1_%2")).arg(pn, chip);
    return ok(c,
              QJsonObject{{"token", row->value("token").toString()},
                          {"user", user},
                          {"pass", brokerPassword(user)},
                          {"mqttHost", m_config.mqttHost},
                          {"mqttPort", m_config.mqttPort}},
              "registered");
}


} // namespace cloudsim
