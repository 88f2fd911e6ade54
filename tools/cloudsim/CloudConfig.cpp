/*
 * Reads the cloud's JSON settings file into a CloudConfig. It starts from the struct's defaults,
 * so a missing listen, port, mqttHost, mqttPort or latestAppVersion keeps its default, while the
 * other strings stay empty. The file is refused if it cannot be read, is not a JSON object, or
 * lacks any of five required settings. publicBase is filled from the port when absent, and out is
 * written only on success.
 */
#include "CloudConfig.h"

#include <QFile>
#include <QJsonDocument>

namespace cloudsim {

bool CloudConfig::load(const QString &file, CloudConfig *out, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(file, perr.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    CloudConfig c;
    c.listen = o.value("listen").toString(c.listen);
    // toInt keeps the default when the value is missing or is not an integral number. For example,
    // "8443" given as text leaves port at 8443.
    c.port = o.value("port").toInt(c.port);
    c.certFile = o.value("certFile").toString();
    c.keyFile = o.value("keyFile").toString();
    // The secret is kept as its UTF-8 bytes.
    c.appSecret = o.value("appSecret").toString().toUtf8();
    c.dataDir = o.value("dataDir").toString();
    c.factoryKeyFile = o.value("factoryKeyFile").toString();
    c.passwordFile = o.value("passwordFile").toString();
    c.aclFile = o.value("aclFile").toString();
    c.mosquittoPidFile = o.value("mosquittoPidFile").toString();
    c.mqttHost = o.value("mqttHost").toString(c.mqttHost);
    c.mqttPort = o.value("mqttPort").toInt(c.mqttPort);
    c.caFile = o.value("caFile").toString();
    c.publicBase = o.value("publicBase").toString();
    c.latestAppVersion = o.value("latestAppVersion").toString(c.latestAppVersion);
    c.readyFile = o.value("readyFile").toString();
    c.fleetFile = o.value("fleetFile").toString();
    c.spawnDir = o.value("spawnDir").toString();
    c.accountPasswords = o.value("accountPasswords").toObject();
    if (c.dataDir.isEmpty() || c.passwordFile.isEmpty() || c.aclFile.isEmpty() || c.appSecret.isEmpty()
        || c.factoryKeyFile.isEmpty()) {
        *error = QStringLiteral("%1 lacks dataDir, passwordFile, aclFile, appSecret or factoryKeyFile").arg(file);
        return false;
    }
    if (c.publicBase.isEmpty())
        c.publicBase = QStringLiteral("https://127.0.0.1:%1").arg(c.port);
    *out = c;
    return true;
}

} // namespace cloudsim
