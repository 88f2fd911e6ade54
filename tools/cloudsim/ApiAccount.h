#pragma once

#include "Handler.h"

#include <QHash>

namespace cloudsim {

// Accounts: SMS codes, sign-up, sign-in, recovery, profile and profile changes, password change,
// deletion, sessions.
class ApiAccount : public Handler
{
public:
    using Handler::Handler;

    QList<Endpoint> endpoints() override;
    // The last SMS code sent to a phone (development path, loopback callers only).
    Answer lastSms(const QString &phone, const QString &purpose);

private:
    Answer smsSignup(Call &c);
    Answer smsRecover(Call &c);
    Answer sendSms(Call &c, const QString &purpose);
    Answer issueSms(Call &c, const QString &phone, const QString &purpose);
    void removeOwnAvatar(const QString &address);
    bool checkSms(const QString &phone, const QString &purpose, const QString &code, const char **msgId);
    Answer userSignin(Call &c);
    Answer userSignup(Call &c);
    Answer userRecover(Call &c);
    Answer userProfile(Call &c);
    Answer userUpdate(Call &c);
    Answer smsUpdatePassword(Call &c);
    Answer userUpdatePassword(Call &c);
    Answer destoryAccount(Call &c);

    QString newSession(qint64 uid);
    QJsonObject userRecord(qint64 uid, const QString &token);
    bool loginLocked(const QString &phone) const;
    void noteLoginFailure(const QString &phone);

    QHash<QString, QList<qint64>> m_loginFailures; // phone → failure times (ms)
};

} // namespace cloudsim
