// Rooms of a user's home.
#include "ApiHome.h"

#include "Params.h"

#include <QJsonArray>
#include <QSet>

namespace cloudsim {

// Each entry ties a path under home/ to one of the four room handlers below; all four pass true
// for both flags.
QList<Endpoint> ApiHome::endpoints()
{
    return {
        api("home/room_add", true, true, &ApiHome::roomAdd),
        api("home/room_update", true, true, &ApiHome::roomUpdate),
        api("home/room_delete", true, true, &ApiHome::roomDelete),
        api("home/room_sort", true, true, &ApiHome::roomSort),
    };
}

// Checks run in a fixed order, so the first problem wins: missing fields, then a bad name, then a
// home the caller does not own, then a name already used in that home. Only after all of them is
// the row written.
Answer ApiHome::roomAdd(Call &c)
{
    Params p(c.body);
    QString name;
    qint64 home = 0;
    if (!p.text("roomName", &name) || !p.integer("homeId", &home))
        return badParam(c, p.badKey);
    name = name.trimmed();
    // The limit applies to the trimmed name and counts QString units, so "  Kitchen " is stored as
    // "Kitchen" and a blank name is refused.
    if (name.isEmpty() || name.size() > 20)
        return fail(c, "roomNameBad");
    if (!m_db.value(QStringLiteral("SELECT id FROM homes WHERE id = ? AND uid = ?"), {home, c.uid}).isValid())
        return fail(c, "homeUnknown");
    if (m_db.value(QStringLiteral("SELECT id FROM rooms WHERE home_id = ? AND name = ?"), {home, name}).isValid())
        return fail(c, "roomNameTaken");
    // The new room goes after every room the caller has in any home. With sorts 1, 2 and 5 it gets
    // 6; with no rooms, COALESCE turns the empty MAX into 0, giving 1.
    const qint64 sort =
        m_db.value(QStringLiteral("SELECT COALESCE(MAX(sort), 0) + 1 FROM rooms WHERE uid = ?"), {c.uid}).toLongLong();
    qint64 id = 0;
    m_db.exec(QStringLiteral("INSERT INTO rooms (home_id, uid, name, sort) VALUES (?, ?, ?, ?)"),
              {home, c.uid, name, sort}, &id);
    return ok(c, QJsonObject{{"id", id}, {"roomName", name}});
}

Answer ApiHome::roomUpdate(Call &c)
{
    Params p(c.body);
    QString name;
    qint64 room = 0;
    if (!p.integer("roomId", &room) || !p.text("roomName", &name))
        return badParam(c, p.badKey);
    name = name.trimmed();
    if (name.isEmpty() || name.size() > 20)
        return fail(c, "roomNameBad");
    // Restricting to the caller's uid makes another user's room read as unknown, and its home_id
    // scopes the name check below.
    const auto r = m_db.row(QStringLiteral("SELECT home_id FROM rooms WHERE id = ? AND uid = ?"), {room, c.uid});
    if (!r)
        return fail(c, "roomUnknown");
    // The room itself is left out, so renaming a room to its present name succeeds.
    if (m_db.value(QStringLiteral("SELECT id FROM rooms WHERE home_id = ? AND name = ? AND id <> ?"),
                   {r->value("home_id"), name, room})
            .isValid())
        return fail(c, "roomNameTaken");
    m_db.exec(QStringLiteral("UPDATE rooms SET name = ? WHERE id = ?"), {name, room});
    return ok(c, QJsonObject{{"id", room}, {"roomName", name}});
}

Answer ApiHome::roomDelete(Call &c)
{
    Params p(c.body);
    qint64 room = 0;
    if (!p.integer("roomId", &room))
        return badParam(c, p.badKey);
    if (!roomBelongs(c.uid, room))
        return fail(c, "roomUnknown");
    // All three writes share one transaction, and failed() covers every one of them. Either the
    // room goes with all its links cleared, or nothing changes.
    m_db.begin();
    // The room's devices stay, without a room.
    m_db.exec(QStringLiteral("UPDATE devices SET room_id = 0 WHERE room_id = ? AND owner_uid = ?"), {room, c.uid});
    // A room id of 0 means no room; devices shared to the caller and placed in this room fall back
    // to it too.
    m_db.exec(QStringLiteral("UPDATE shares SET room_id = 0 WHERE room_id = ? AND to_uid = ?"), {room, c.uid});
    m_db.exec(QStringLiteral("DELETE FROM rooms WHERE id = ?"), {room});
    if (m_db.failed()) {
        m_db.rollback();
        return dbError(c);
    }
    m_db.commit();
    return ok(c);
}

// The whole list is validated before anything is written. Listed rooms then get sort 1, 2, 3 in
// list order and the rest follow; rooms A1 B2 C3 D4 with list [C, A] end as C1 A2 B3 D4.
Answer ApiHome::roomSort(Call &c)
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
        // A non-number becomes -1 and is refused, as is a fraction such as 2.5, whose truncation
        // differs from it.
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d != qint64(d))
            return badParam(c, QStringLiteral("roomIdsList"));
        const qint64 id = qint64(d);
        if (id == 0)
            continue; // the all-devices room is not stored
        // A repeated id, or one the caller does not own, refuses the whole list, so there is no
        // partial reorder.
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

} // namespace cloudsim
