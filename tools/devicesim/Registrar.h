#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>

// Registers a device (or a card's PC client) with the cloud and hands back its token and broker
// account. Retries every 2 seconds until the cloud answers.
namespace devicesim {

struct Registration
{
    QString token;
    QString user;
    QString password;
};

class Registrar : public QObject
{
    Q_OBJECT
public:
    Registrar(const QString &cloudUrl, const QString &caFile, const QByteArray &factoryKey, QObject *parent = nullptr);

    // role "device" or "pcclient"; claimUid > 0: the user who gave the device its network.
    void registerDevice(const QString &productName, const QString &chipId, const QString &role, const QString &fw,
                        qint64 claimUid, std::function<void(const Registration &)> done);

private:
    void send(const QByteArray &body, std::function<void(const Registration &)> done, int attempt);

    QNetworkAccessManager m_nam;
    QString m_url;
    QByteArray m_factoryKey;
    QSslConfiguration m_tls;
};

} // namespace devicesim
