/*
 * Gives each area its answer builders and pass-through access to CloudService. ok, fail and
 * badParam set the code and a message localised with text(); only refuse and dbError change the
 * HTTP status from 200.
 */
#include "Handler.h"

#include "CloudService.h"

#include <QDebug>

namespace cloudsim {

// The references are bound once, so the service must outlive every handler.
Handler::Handler(CloudService &cloud)
    : m_cloud(cloud)
    , m_db(cloud.db())
    , m_config(cloud.config())
{}

Handler::~Handler() = default;

Answer Handler::ok(const Call &c, const QJsonValue &body, const char *msgId) const
{
    Answer a;
    a.code = 200;
    a.msg = text(c.lang, msgId);
    a.body = body;
    return a;
}

Answer Handler::fail(const Call &c, const char *msgId, int code) const
{
    Answer a;
    a.code = code;
    a.msg = text(c.lang, msgId);
    return a;
}

Answer Handler::refuse(const Call &c, const char *msgId, int http) const
{
    Answer a = fail(c, msgId, http);
    a.http = http;
    return a;
}

Answer Handler::badParam(const Call &c, const QString &key) const
{
    Answer a;
    a.code = 400;
    a.msg = text(c.lang, "badParam") + QStringLiteral(": ") + key;
    return a;
}

// The stored error is logged and cleared, so the next call does not find it already set.
Answer Handler::dbError(const Call &c)
{
    qWarning() << "store error in" << c.path << ":" << m_db.lastError();
    m_db.clearError();
    Answer a;
    a.http = 500;
    a.code = 500;
    a.msg = text(c.lang, "serverError");
    return a;
}

bool Handler::writeBrokerFiles(bool reload)
{
    return m_cloud.writeBrokerFiles(reload);
}

QString Handler::userBrokerName(qint64 uid) const
{
    return m_cloud.userBrokerName(uid);
}

QString Handler::brokerPassword(const QString &brokerUser) const
{
    return m_cloud.brokerPassword(brokerUser);
}

QString Handler::filesDir() const
{
    return m_cloud.filesDir();
}

bool Handler::roomBelongs(qint64 uid, qint64 roomId)
{
    // A valid value means a room exists with both this id and this uid.
    return m_db.value(QStringLiteral("SELECT id FROM rooms WHERE id = ? AND uid = ?"), {roomId, uid}).isValid();
}

} // namespace cloudsim
