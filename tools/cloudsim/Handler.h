#pragma once

#include "CloudConfig.h"
#include "Db.h"
#include "Texts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace cloudsim {

class CloudService;

// One answer: the HTTP status and the envelope {"code", "msg", "body"}.
struct Answer
{
    int http = 200;
    int code = 200;
    QString msg;
    QJsonValue body = QJsonObject{};
};

// One incoming call after the envelope checks (token and signature already verified).
struct Call
{
    Lang lang = Lang::Zh;
    QString path;
    QJsonObject body;
    qint64 uid = 0;
    QString token;
};

// The code of an exact replay: a signed call whose signature the cloud has already seen within the
// time window. Nothing is done a second time; the body carries the first call's answer as "answer",
// so that a client whose own transport sent the call twice still learns what happened.
constexpr int kReplayCode = 409;

// One address of the API or the job service: base is "api" or "job", path as the client sends it,
// with the token and signature flags of the client's endpoint register.
struct Endpoint
{
    QString base;
    QString path;
    bool token = false;
    bool sign = false;
    std::function<Answer(Call &)> run;
};

// The shared base of the cloud's areas (accounts, devices, rooms, ...). Each area answers its own
// endpoints; the service checks the envelope, the token and the signature before an area sees a call,
// and turns a store failure left by a handler into the 500 answer.
class Handler
{
public:
    explicit Handler(CloudService &cloud);
    virtual ~Handler();
    Handler(const Handler &) = delete;
    Handler &operator=(const Handler &) = delete;

    virtual QList<Endpoint> endpoints() = 0;

protected:
    template<class H>
    Endpoint api(const char *path, bool token, bool sign, Answer (H::*fn)(Call &))
    {
        return on(QStringLiteral("api"), path, token, sign, fn);
    }
    template<class H>
    Endpoint job(const char *path, bool token, bool sign, Answer (H::*fn)(Call &))
    {
        return on(QStringLiteral("job"), path, token, sign, fn);
    }

    Answer ok(const Call &c, const QJsonValue &body = QJsonObject{}, const char *msgId = "ok") const;
    Answer fail(const Call &c, const char *msgId, int code = 400) const;
    // The same refusal with the HTTP status set to the code (envelope faults, unknown paths).
    Answer refuse(const Call &c, const char *msgId, int http) const;
    Answer badParam(const Call &c, const QString &key) const;
    Answer dbError(const Call &c);

    static qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

    // What every area may use of the service.
    bool writeBrokerFiles(bool reload);
    QString userBrokerName(qint64 uid) const;
    QString brokerPassword(const QString &brokerUser) const;
    QString filesDir() const;
    bool roomBelongs(qint64 uid, qint64 roomId);

    CloudService &m_cloud;
    Db &m_db;
    const CloudConfig &m_config;

private:
    template<class H>
    Endpoint on(const QString &base, const char *path, bool token, bool sign, Answer (H::*fn)(Call &))
    {
        H *self = static_cast<H *>(this);
        return Endpoint{base, QString::fromLatin1(path), token, sign, [self, fn](Call &c) { return (self->*fn)(c); }};
    }
};

} // namespace cloudsim
