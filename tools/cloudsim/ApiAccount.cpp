// Account calls: SMS codes, sign-up, sign-in, recovery, profile.
#include "ApiAccount.h"

#include "CloudService.h"

#include "Crypto.h"
#include "Params.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace cloudsim {

namespace {

// A new code for the same phone and purpose is refused while the last one is under 60000 ms old.
constexpr qint64 kSmsResendMs = 60 * 1000;
// A code stays valid for 600000 ms (10 minutes) after it is sent.
constexpr qint64 kSmsLifetimeMs = 10 * 60 * 1000;
// After 5 wrong guesses checkSms reports the code as expired, even when the next guess is right.
constexpr int kSmsAttempts = 5;
constexpr qint64 kLoginWindowMs = 5 * 60 * 1000;
// Sign-in locks once 8 failures fall within the 5-minute window; see loginLocked.
constexpr int kLoginFailures = 8;
// Lengths are counted in QString units, not bytes, for every password check in this file.
constexpr int kPasswordMin = 6;
constexpr int kPasswordMax = 64;
// The limit applies to the decoded image; the base64 text is bounded separately in userUpdate.
constexpr qsizetype kAvatarMaxBytes = 2 * 1024 * 1024;

} // namespace

// Each entry pairs a path with its handler; the entries with the first flag true are the handlers
// that read c.uid.
QList<Endpoint> ApiAccount::endpoints()
{
    return {
        api("user/signin", false, false, &ApiAccount::userSignin),
        api("user/signup", false, false, &ApiAccount::userSignup),
        api("user/recover", false, false, &ApiAccount::userRecover),
        api("sms/signup", false, false, &ApiAccount::smsSignup),
        api("sms/recover", false, false, &ApiAccount::smsRecover),
        api("user/user_profile", true, false, &ApiAccount::userProfile),
        api("user/user_update", true, true, &ApiAccount::userUpdate),
        api("sms/update_password", true, true, &ApiAccount::smsUpdatePassword),
        api("user/user_update_password", true, true, &ApiAccount::userUpdatePassword),
        api("user/destory_account", true, true, &ApiAccount::destoryAccount),
    };
}

// A failed query gives a database error, while an empty phone (no user row for c.uid) ends as
// tokenInvalid with status 401.
Answer ApiAccount::smsUpdatePassword(Call &c)
{
    // The code goes to the signed-in account's own number; the body names none.
    const QString phone = m_db.value(QStringLiteral("SELECT phone FROM users WHERE id = ?"), {c.uid}).toString();
    if (m_db.failed())
        return dbError(c);
    if (phone.isEmpty())
        return fail(c, "tokenInvalid", 401);
    return issueSms(c, phone, QStringLiteral("update_password"));
}

Answer ApiAccount::userUpdatePassword(Call &c)
{
    // The checks run from shape to content, and the SMS code comes last so a malformed or
    // too-short request never spends one of its 5 attempts.
    Params p(c.body);
    QString code, password, repeat;
    if (!p.text("smsCode", &code) || !p.text("password", &password) || !p.text("rePassword", &repeat, false))
        return badParam(c, p.badKey);
    // rePassword is optional; only when present must it match password.
    if (p.has("rePassword") && repeat != password)
        return fail(c, "passwordDiffers");
    if (password.size() < kPasswordMin)
        return fail(c, "passwordShort");
    if (password.size() > kPasswordMax)
        return fail(c, "passwordLong");
    const QString phone = m_db.value(QStringLiteral("SELECT phone FROM users WHERE id = ?"), {c.uid}).toString();
    if (phone.isEmpty())
        return fail(c, "tokenInvalid", 401);
    const char *why = nullptr;
    if (!checkSms(phone, QStringLiteral("update_password"), code, &why))
        return fail(c, why);
    // The password change and the session removal share one transaction, so a failure rolls both
    // back and leaves the old sessions working.
    m_db.begin();
    m_db.exec(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"), {crypto::hashPassword(password), c.uid});
    // Every session signed in with the old password ends, this one too; the caller goes on with
    // the new token of the answer.
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE uid = ?"), {c.uid});
    if (m_db.failed()) {
        m_db.rollback();
        return dbError(c);
    }
    m_db.commit();
    // A successful change also lifts any sign-in lock held on this phone.
    m_loginFailures.remove(phone);
    // The new session is made after the commit, so the deletion above does not remove it.
    const QString token = newSession(c.uid);
    qInfo().noquote() << "password changed uid" << c.uid;
    return ok(c, QJsonObject{{"token", token}}, "passwordChanged");
}

Answer ApiAccount::destoryAccount(Call &c)
{
    // The phone and avatar are read first because they are needed after the user row is gone: the
    // sms rows are keyed by phone and the avatar file is removed after commit.
    const auto u = m_db.row(QStringLiteral("SELECT phone, avatar FROM users WHERE id = ?"), {c.uid});
    if (m_db.failed())
        return dbError(c);
    if (!u)
        return fail(c, "tokenInvalid", 401);
    // The account's devices go back to waiting for provisioning: each is told to reset while the
    // cloud may still reach it.
    const QList<QVariantMap> devices =
        m_db.rows(QStringLiteral("SELECT product_name, token FROM devices WHERE owner_uid = ?"), {c.uid});
    for (const QVariantMap &d : devices) {
        const QString pn = d.value("product_name").toString();
        const QString token = d.value("token").toString();
        // tk is the hex MD5 of the device token, product name and "RT" joined in that order.
        const QString tk = QString::fromLatin1(
            QCryptographicHash::hash((token + pn + QStringLiteral("RT")).toUtf8(), QCryptographicHash::Md5).toHex());
        m_cloud.publish(QStringLiteral("su/%1/%2/client").arg(pn, token),
                        QJsonDocument(QJsonObject{{"c", "RT"}, {"tk", tk}}).toJson(QJsonDocument::Compact), 1);
    }

    m_db.begin();
    // Shares go whichever side the user was on, and also every share of a device the user owns.
    m_db.exec(QStringLiteral("DELETE FROM shares WHERE from_uid = ? OR to_uid = ? "
                             "OR device_id IN (SELECT id FROM devices WHERE owner_uid = ?)"),
              {c.uid, c.uid, c.uid});
    m_db.exec(
        QStringLiteral("DELETE FROM jobs WHERE uid = ? OR device_id IN (SELECT id FROM devices WHERE owner_uid = ?)"),
        {c.uid, c.uid});
    // Devices the user owns or has claimed go back to unowned, unnamed, the "logo" icon, no room
    // and not bound.
    m_db.exec(QStringLiteral("UPDATE devices SET owner_uid = NULL, claim_uid = NULL, device_name = '', "
                             "my_icon = 'logo', room_id = 0, bound = 0 WHERE owner_uid = ? OR claim_uid = ?"),
              {c.uid, c.uid});
    m_db.exec(QStringLiteral("DELETE FROM rooms WHERE uid = ?"), {c.uid});
    m_db.exec(QStringLiteral("DELETE FROM homes WHERE uid = ?"), {c.uid});
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE uid = ?"), {c.uid});
    m_db.exec(QStringLiteral("DELETE FROM sms WHERE phone = ?"), {u->value("phone").toString()});
    // The user row goes last, after everything that refers to its id.
    m_db.exec(QStringLiteral("DELETE FROM users WHERE id = ?"), {c.uid});
    if (m_db.failed()) {
        m_db.rollback();
        return dbError(c);
    }
    m_db.commit();
    // The avatar file is removed only after the commit, so a rolled-back deletion keeps it.
    removeOwnAvatar(u->value("avatar").toString());
    // The broker forgets the account's credentials and its devices' topics at once.
    writeBrokerFiles(true);
    // Dropping the failure list keeps a later account on the same phone from starting locked.
    m_loginFailures.remove(u->value("phone").toString());
    qInfo().noquote() << "account deleted uid" << c.uid;
    return ok(c, QJsonObject{}, "accountDeleted");
}

// Only addresses under this service's own /files/ path are acted on; any other avatar address is
// left alone.
void ApiAccount::removeOwnAvatar(const QString &address)
{
    const QString ours = m_config.publicBase + QStringLiteral("/files/");
    if (!address.startsWith(ours))
        return;
    const QString name = address.mid(ours.size());
    // Only a plain file name of this folder, never a path.
    if (isPlainWord(QString(name).remove(QLatin1Char('_')).remove(QLatin1Char('.')), 1, 128))
        QFile::remove(filesDir() + QLatin1Char('/') + name);
}

QString ApiAccount::newSession(qint64 uid)
{
    // Only the SHA-256 of the token is stored; the plain token leaves this method once, in its
    // return value.
    const QString token = crypto::randomHex(24);
    m_db.exec(QStringLiteral("INSERT INTO sessions (token_hash, uid, created) VALUES (?, ?, ?)"),
              {crypto::sha256Hex(token.toUtf8()), uid, nowMs()});
    // Keep the 20 newest sessions of a user.
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE uid = ? AND token_hash NOT IN "
                             "(SELECT token_hash FROM sessions WHERE uid = ? ORDER BY created DESC LIMIT 20)"),
              {uid, uid});
    return token;
}

QJsonObject ApiAccount::userRecord(qint64 uid, const QString &token)
{
    // An unknown uid gives an empty object.
    const auto u =
        m_db.row(QStringLiteral("SELECT id, phone, nickname, email, avatar, tel_code FROM users WHERE id = ?"), {uid});
    if (!u)
        return {};
    // The broker user name is derived from the uid and its password from that name.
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

Answer ApiAccount::lastSms(const QString &phone, const QString &purpose)
{
    // There is no request here, so a bare Call with English is made only to shape the answer.
    Call c;
    c.lang = Lang::En;
    const auto r =
        m_db.row(QStringLiteral("SELECT code, expires FROM sms WHERE phone = ? AND purpose = ?"), {phone, purpose});
    if (m_db.failed())
        return dbError(c);
    // With no code on record the answer is a refusal with status 404.
    if (!r)
        return refuse(c, "noData", 404);
    return ok(c,
              QJsonObject{{"phone", phone},
                          {"type", purpose},
                          {"code", r->value("code").toString()},
                          {"expires", r->value("expires").toLongLong()}});
}

bool ApiAccount::loginLocked(const QString &phone) const
{
    // Times older than the window are ignored here but not removed; noteLoginFailure does the
    // pruning. Example: failures at 1, 2 and 7 minutes ago count as 2.
    const QList<qint64> times = m_loginFailures.value(phone);
    const qint64 since = nowMs() - kLoginWindowMs;
    int recent = 0;
    for (qint64 t : times)
        recent += t >= since ? 1 : 0;
    return recent >= kLoginFailures;
}

void ApiAccount::noteLoginFailure(const QString &phone)
{
    // operator[] creates an empty list the first time a phone fails.
    QList<qint64> &times = m_loginFailures[phone];
    const qint64 since = nowMs() - kLoginWindowMs;
    // Old times are dropped before the new one is added, so a list holds only failures from the
    // last 5 minutes plus the new one.
    times.removeIf([since](qint64 t) { return t < since; });
    times << nowMs();
}

Answer ApiAccount::smsSignup(Call &c)
{
    return sendSms(c, QStringLiteral("signup"));
}

Answer ApiAccount::smsRecover(Call &c)
{
    return sendSms(c, QStringLiteral("recover"));
}

Answer ApiAccount::sendSms(Call &c, const QString &purpose)
{
    Params p(c.body);
    QString phone;
    qint64 type = 0;
    // type is optional, and when given must agree with the purpose: 0 for signup, 1 for recover.
    if (!p.text("telphone", &phone) || !p.integer("type", &type, false))
        return badParam(c, p.badKey);
    if (p.has("type") && type != (purpose == QLatin1String("signup") ? 0 : 1))
        return badParam(c, QStringLiteral("type"));
    if (!isTelphone(phone))
        return fail(c, "phoneBad");
    // isValid is false when no row matches, so known means the phone already has an account.
    const bool known = m_db.value(QStringLiteral("SELECT id FROM users WHERE phone = ?"), {phone}).isValid();
    if (purpose == QLatin1String("signup") && known)
        return fail(c, "phoneTaken");
    if (purpose == QLatin1String("recover") && !known)
        return fail(c, "phoneUnknown");
    return issueSms(c, phone, purpose);
}

Answer ApiAccount::issueSms(Call &c, const QString &phone, const QString &purpose)
{
    const auto last =
        m_db.row(QStringLiteral("SELECT sent FROM sms WHERE phone = ? AND purpose = ?"), {phone, purpose});
    // The resend wait counts from the last send: a code sent at T refuses another until T + 60000
    // ms.
    if (last && nowMs() - last->value("sent").toLongLong() < kSmsResendMs)
        return fail(c, "smsWait");
    const QString code = crypto::randomDigits(6);
    // Every new code restarts its attempts at 0 and its lifetime at now.
    m_db.exec(QStringLiteral("INSERT OR REPLACE INTO sms (phone, purpose, code, sent, expires, attempts) "
                             "VALUES (?, ?, ?, ?, ?, 0)"),
              {phone, purpose, code, nowMs(), nowMs() + kSmsLifetimeMs});
    // No SMS gateway here: the code goes to the log (and to the development path on this machine).
    qInfo().noquote() << QStringLiteral("SMS to %1 (%2): %3").arg(phone, purpose, code);
    return ok(c, QJsonObject{}, "smsSent");
}

// Returns false with msgId set, in this order: no code on record, expired or out of attempts, then
// wrong code; a right code is deleted, so each code works once.
bool ApiAccount::checkSms(const QString &phone, const QString &purpose, const QString &code, const char **msgId)
{
    const auto r = m_db.row(QStringLiteral("SELECT code, expires, attempts FROM sms WHERE phone = ? AND purpose = ?"),
                            {phone, purpose});
    if (!r) {
        *msgId = "smsWrong";
        return false;
    }
    if (r->value("expires").toLongLong() < nowMs() || r->value("attempts").toInt() >= kSmsAttempts) {
        *msgId = "smsExpired";
        return false;
    }
    // A wrong guess costs one attempt; the comparison takes the same time wherever the texts
    // differ.
    if (!crypto::equalConstantTime(code.toUtf8(), r->value("code").toString().toUtf8())) {
        m_db.exec(QStringLiteral("UPDATE sms SET attempts = attempts + 1 WHERE phone = ? AND purpose = ?"),
                  {phone, purpose});
        *msgId = "smsWrong";
        return false;
    }
    m_db.exec(QStringLiteral("DELETE FROM sms WHERE phone = ? AND purpose = ?"), {phone, purpose});
    return true;
}

Answer ApiAccount::userSignup(Call &c)
{
    Params p(c.body);
    QString phone, code, password;
    QJsonObject device;
    if (!p.text("telphone", &phone) || !p.text("smsCode", &code) || !p.text("password", &password)
        || !p.object("device", &device, false))
        return badParam(c, p.badKey);
    if (!isTelphone(phone))
        return fail(c, "phoneBad");
    if (password.size() < kPasswordMin)
        return fail(c, "passwordShort");
    if (password.size() > kPasswordMax)
        return fail(c, "passwordLong");
    // The taken-phone check comes before checkSms, so a request for an existing phone doesn't use
    // up the code.
    if (m_db.value(QStringLiteral("SELECT id FROM users WHERE phone = ?"), {phone}).isValid())
        return fail(c, "phoneTaken");
    const char *why = nullptr;
    if (!checkSms(phone, QStringLiteral("signup"), code, &why))
        return fail(c, why);

    qint64 uid = 0;
    m_db.begin();
    // The new row's id comes back through uid and is used at once for the first home.
    m_db.exec(QStringLiteral("INSERT INTO users (phone, password, nickname, created) VALUES (?, ?, ?, ?)"),
              {phone, crypto::hashPassword(password), QString(), nowMs()}, &uid);
    // The first home's name follows the caller's language, with English for Lang::En.
    m_db.exec(QStringLiteral("INSERT INTO homes (uid, name) VALUES (?, ?)"),
              {uid, c.lang == Lang::En ? QStringLiteral("My home") : QStringLiteral("我的家")});
    if (m_db.failed()) {
        m_db.rollback();
        return dbError(c);
    }
    m_db.commit();
    // The broker files are rewritten after the commit so the new account's broker credentials take
    // effect.
    writeBrokerFiles(true);
    const QString token = newSession(uid);
    qInfo().noquote() << "signed up uid" << uid;
    return ok(c, userRecord(uid, token), "signedUp");
}

Answer ApiAccount::userSignin(Call &c)
{
    Params p(c.body);
    QString phone, password;
    QJsonObject device;
    if (!p.text("telphone", &phone) || !p.text("password", &password) || !p.object("device", &device, false))
        return badParam(c, p.badKey);
    if (!isTelphone(phone))
        return fail(c, "phoneBad");
    // The lock is checked before the password, so even a right password is refused while locked,
    // and such a refusal adds no failure.
    if (loginLocked(phone))
        return fail(c, "signinLocked");
    const auto u = m_db.row(QStringLiteral("SELECT id, password FROM users WHERE phone = ?"), {phone});
    // An unknown phone and a wrong password both count as a failure and get the same message.
    if (!u || !crypto::verifyPassword(u->value("password").toString(), password)) {
        noteLoginFailure(phone);
        return fail(c, "signinWrong");
    }
    // A successful sign-in clears the failure history for the phone.
    m_loginFailures.remove(phone);
    const qint64 uid = u->value("id").toLongLong();
    const QString token = newSession(uid);
    return ok(c, userRecord(uid, token), "signedIn");
}

Answer ApiAccount::userRecover(Call &c)
{
    Params p(c.body);
    QString phone, code, password;
    QJsonObject device;
    if (!p.text("telphone", &phone) || !p.text("smsCode", &code) || !p.text("newPassword", &password)
        || !p.object("device", &device, false))
        return badParam(c, p.badKey);
    if (!isTelphone(phone))
        return fail(c, "phoneBad");
    if (password.size() < kPasswordMin)
        return fail(c, "passwordShort");
    if (password.size() > kPasswordMax)
        return fail(c, "passwordLong");
    const auto u = m_db.row(QStringLiteral("SELECT id FROM users WHERE phone = ?"), {phone});
    if (!u)
        return fail(c, "phoneUnknown");
    const char *why = nullptr;
    if (!checkSms(phone, QStringLiteral("recover"), code, &why))
        return fail(c, why);
    const qint64 uid = u->value("id").toLongLong();
    // Every session is deleted and no new token is returned, so the user must sign in again with
    // the new password.
    m_db.exec(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"), {crypto::hashPassword(password), uid});
    // A new password ends every session signed in with the old one.
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE uid = ?"), {uid});
    m_loginFailures.remove(phone);
    return ok(c, QJsonObject{}, "recovered");
}

Answer ApiAccount::userProfile(Call &c)
{
    return ok(c, userRecord(c.uid, c.token));
}

Answer ApiAccount::userUpdate(Call &c)
{
    Params p(c.body);
    QString key;
    if (!p.text("key", &key))
        return badParam(c, p.badKey);
    if (key == QLatin1String("nickname")) {
        QString value;
        if (!p.text("value", &value))
            return badParam(c, p.badKey);
        value = value.trimmed();
        // The trimmed nickname must have 1 to 32 characters.
        if (value.isEmpty() || value.size() > 32)
            return fail(c, "nicknameBad");
        m_db.exec(QStringLiteral("UPDATE users SET nickname = ? WHERE id = ?"), {value, c.uid});
        return ok(c, QJsonObject{{"key", key}, {"value", value}});
    }
    if (key == QLatin1String("avatar")) {
        QString data, ext;
        if (!p.text("_avatar", &data) || !p.text("avatarExt", &ext, false))
            return badParam(c, p.badKey);
        // avatarExt is optional, and when given only "png" is accepted.
        if (!ext.isEmpty() && ext != QLatin1String("png"))
            return badParam(c, QStringLiteral("avatarExt"));
        // The text is bounded before decoding: 2097152 × 4 / 3 + 8 = 2796210 characters at most.
        if (data.size() > kAvatarMaxBytes * 4 / 3 + 8)
            return fail(c, "avatarBad");
        // With AbortOnBase64DecodingErrors any bad character makes result false instead of
        // skipping it.
        const auto result = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        static const QByteArray pngMagic("\x89PNG\r\n\x1a\n", 8);
        const QByteArray *decoded = &result.decoded;
        // The decoded bytes must fit the 2 MiB limit and begin with the 8 header bytes in
        // pngMagic.
        if (!result || decoded->size() > kAvatarMaxBytes || !decoded->startsWith(pngMagic))
            return fail(c, "avatarBad");
        // A random suffix gives each upload a new file name, so the old file can be removed
        // separately after the switch.
        const QString name = QStringLiteral("avatar_%1_%2.png").arg(c.uid).arg(crypto::randomHex(6));
        QFile f(filesDir() + QLatin1Char('/') + name);
        // A file that can't be opened or fully written is answered as a database error.
        if (!f.open(QIODevice::WriteOnly) || f.write(*decoded) != decoded->size())
            return dbError(c);
        f.close();
        const QString url = m_config.publicBase + QStringLiteral("/files/") + name;
        const QString old = m_db.value(QStringLiteral("SELECT avatar FROM users WHERE id = ?"), {c.uid}).toString();
        m_db.exec(QStringLiteral("UPDATE users SET avatar = ? WHERE id = ?"), {url, c.uid});
        // The old avatar is removed only after the new address is stored; removeOwnAvatar leaves
        // addresses outside this service alone.
        removeOwnAvatar(old);
        return ok(c, QJsonObject{{"key", key}, {"value", url}});
    }
    // Any key other than nickname or avatar is refused.
    return fail(c, "keyBad");
}

} // namespace cloudsim
