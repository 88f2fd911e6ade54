#pragma once

#include <QJsonObject>
#include <QString>

namespace cloudsim {

// What the local cloud is told at start: where it listens, its files, the broker and the fleet.
struct CloudConfig
{
    QString listen = QStringLiteral("127.0.0.1");
    int port = 8443;
    QString certFile;
    QString keyFile;
    QByteArray appSecret;
    QString dataDir;
    QString factoryKeyFile;
    QString passwordFile;
    QString aclFile;
    QString mosquittoPidFile;
    QString mqttHost = QStringLiteral("127.0.0.1");
    int mqttPort = 1315;
    QString caFile;
    QString publicBase; // https://127.0.0.1:<port>, for file and page addresses
    QString latestAppVersion = QStringLiteral("1.0.0");
    QString readyFile;
    QString fleetFile;
    QString spawnDir;             // where the device simulator picks up devices made by the cloud (PC monitors)
    QJsonObject accountPasswords; // account key in the fleet → password, for seeding only

    static bool load(const QString &file, CloudConfig *out, QString *error);
};

} // namespace cloudsim
