/*
 * Builds a signed registration request for one device and posts it over TLS to the cloud's
 * register address. If the answer's code is 200, it passes the token, broker user and password to
 * the caller's callback. On any other outcome, send schedules itself again two seconds later with
 * the same body, the same callback and a higher attempt count.
 */
#include "Registrar.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>

namespace devicesim {

Registrar::Registrar(const QString &cloudUrl, const QString &caFile, const QByteArray &factoryKey, QObject *parent)
    : QObject(parent)
    , m_url(cloudUrl + QStringLiteral("/device/register"))
    , m_factoryKey(factoryKey)
{
    m_tls = QSslConfiguration::defaultConfiguration();
    // The CA certificates from caFile are added to the default set rather than replacing it.
    m_tls.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
}

void Registrar::registerDevice(const QString &productName, const QString &chipId, const QString &role,
                               const QString &fw, qint64 claimUid, std::function<void(const Registration &)> done)
{
    // The device proves its identity with a key made from the family's factory secret.
    const QByteArray key =
        QMessageAuthenticationCode::hash((role + QLatin1Char(':') + productName + QLatin1Char('_') + chipId).toUtf8(),
                                         m_factoryKey, QCryptographicHash::Sha256)
            .toHex();
    QJsonObject body{{"productName", productName},
                     {"chipId", chipId},
                     {"role", role},
                     {"key", QString::fromLatin1(key)},
                     {"fw", fw}};
    // A claimUid of 0 or less leaves the uid member out.
    if (claimUid > 0)
        body.insert("uid", claimUid);
    send(QJsonDocument(body).toJson(QJsonDocument::Compact), std::move(done), 0);
}

void Registrar::send(const QByteArray &body, std::function<void(const Registration &)> done, int attempt)
{
    QNetworkRequest req{QUrl(m_url)};
    req.setSslConfiguration(m_tls);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setTransferTimeout(10000);
    QNetworkReply *reply = m_nam.post(req, body);
    QPointer<Registrar> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply, body, done, attempt] {
        reply->deleteLater();
        // A failed request or a body that is not a JSON object gives an empty object, whose code
        // reads 0 and so leads to a retry.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        if (answer.value("code").toInt() == 200) {
            const QJsonObject b = answer.value("body").toObject();
            done(Registration{b.value("token").toString(), b.value("user").toString(), b.value("pass").toString()});
            return;
        }
        // Warns only on attempts 0, 10, 20 and so on.
        if (attempt % 10 == 0)
            qWarning().noquote() << "registration not answered yet:" << reply->errorString()
                                 << answer.value("msg").toString();
        // The self check skips the resend when the Registrar is gone by the end of the wait.
        QTimer::singleShot(2000, self.data(), [self, body, done, attempt] {
            if (self)
                self->send(body, done, attempt + 1);
        });
    });
}

} // namespace devicesim
