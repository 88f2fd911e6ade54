/*
 * Keeps one process-wide JSON map that starts as the compiled-in defaults and that load, set and
 * reset change in place; every getter reads it through env. load merges a file's top-level keys
 * over the map, but merges "mqtt" member by member. Getters apply their own fallbacks and strip
 * trailing slashes from URLs, and webPage falls back page by page to the compiled-in address.
 * installTrust reads caFile, so it must run after load for a file's CA to take effect.
 */
#include "core/Config.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

// Builds a fresh map on each call; reset and webPage rely on this to get the untouched build
// values.
QJsonObject defaults()
{
    return QJsonObject{
        {"mqtt",
         QJsonObject{{"host", QStringLiteral(VANDU_MQTT_HOST)},
                     {"port", VANDU_MQTT_PORT},
                     {"secure", bool(VANDU_MQTT_SECURE)}}},
        {"apiUrl", QStringLiteral(VANDU_API_URL)},
        {"jobUrl", QStringLiteral(VANDU_JOB_URL)},
        {"appSecret", QStringLiteral(VANDU_APP_SECRET)},
        {"caFile", QString()},
        {"apHost", QStringLiteral("10.0.1.1")},
        {"apPort", 80},
        {"apPassword", QStringLiteral("12345678")},
        {"developerUid", QString()},
        {"homekitCode", QStringLiteral("111-22-333")},
        {"fileServer", QString()},
        {"officeSite", QStringLiteral(VANDU_OFFICE_SITE)},
        // The maker's pages whose defaults follow the web site; a configuration file names its own.
        {"web",
         QJsonObject{{"productWiki", QStringLiteral(VANDU_OFFICE_SITE "/wiki")},
                     {"pcClientDownload", QStringLiteral(VANDU_OFFICE_SITE "/pcclient")},
                     {"pcClientUpdate", QStringLiteral(VANDU_OFFICE_SITE "/pcclient")},
                     {"pcswCard", QStringLiteral(VANDU_OFFICE_SITE "/pcSw3")}}},
        {"dataDir", QString()},
    };
}

// Created from defaults on first use, then shared by every Config call.
QJsonObject &current()
{
    static QJsonObject map = defaults();
    return map;
}

QString trimSlash(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

} // namespace

const QJsonObject &Config::env()
{
    return current();
}

QString Config::load(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read configuration file %1: %2").arg(file, f.errorString());
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return QStringLiteral("configuration file %1 is not a JSON object: %2").arg(file, err.errorString());
    QJsonObject &map = current();
    const QJsonObject over = doc.object();
    // Other top-level keys replace the whole value: a file giving "web": {"productWiki": ...}
    // replaces the web object, and webPage makes up for this name by name.
    for (auto it = over.begin(); it != over.end(); ++it) {
        // Merged key by key: a file with {"mqtt": {"port": 8883}} keeps the default host and
        // secure flag.
        if (it.key() == QLatin1String("mqtt") && it->isObject()) {
            QJsonObject mqtt = map.value("mqtt").toObject();
            const QJsonObject m = it->toObject();
            for (auto j = m.begin(); j != m.end(); ++j)
                mqtt.insert(j.key(), j.value());
            map.insert("mqtt", mqtt);
        } else {
            map.insert(it.key(), it.value());
        }
    }
    return {};
}

QString Config::loadFromEnvironment(const QStringList &arguments)
{
    QString file;
    // "--config" must be followed by a value; a "--config" at the end of the list falls through to
    // the environment variable.
    const qsizetype at = arguments.indexOf(QStringLiteral("--config"));
    if (at >= 0 && at + 1 < arguments.size())
        file = arguments.at(at + 1);
    if (file.isEmpty())
        file = qEnvironmentVariable("VANDU_CONFIG");
    // Neither source is given: the defaults stay and no error is reported.
    if (file.isEmpty())
        return {};
    return load(file);
}

void Config::reset()
{
    current() = defaults();
}

void Config::set(const QString &key, const QJsonValue &value)
{
    current().insert(key, value);
}

QString Config::mqttHost()
{
    return env().value("mqtt").toObject().value("host").toString();
}
int Config::mqttPort()
{
    // The fallback applies only when port is missing or not a number, e.g. a file that sets it to
    // a string gets 1315.
    return env().value("mqtt").toObject().value("port").toInt(1315);
}
bool Config::mqttSecure()
{
    return env().value("mqtt").toObject().value("secure").toBool(true);
}
QString Config::apiUrl()
{
    return trimSlash(env().value("apiUrl").toString());
}
QString Config::jobUrl()
{
    return trimSlash(env().value("jobUrl").toString());
}
QString Config::appSecret()
{
    return env().value("appSecret").toString();
}
QString Config::caFile()
{
    return env().value("caFile").toString();
}
QString Config::apHost()
{
    return env().value("apHost").toString();
}
int Config::apPort()
{
    return env().value("apPort").toInt(80);
}
QString Config::apPassword()
{
    return env().value("apPassword").toString();
}
QString Config::developerUid()
{
    // Goes through QVariant so that a numeric uid in the file still comes back as text, e.g. 42
    // gives "42".
    return env().value("developerUid").toVariant().toString();
}
QString Config::homekitCode()
{
    return env().value("homekitCode").toString();
}
QString Config::fileServer()
{
    return trimSlash(env().value("fileServer").toString());
}
QString Config::officeSite()
{
    return env().value("officeSite").toString();
}
QString Config::webPage(const QString &name)
{
    // A configuration file that names some pages keeps the build's address of the others.
    const QJsonValue page = env().value("web").toObject().value(name);
    // A non-string entry, such as null or a number, also falls back to the build address.
    return page.isString() ? page.toString() : defaults().value("web").toObject().value(name).toString();
}
QString Config::dataDir()
{
    return env().value("dataDir").toString();
}

QString Config::installTrust()
{
    const QString ca = caFile();
    // No CA file configured is not an error: connections keep the default trust only.
    if (ca.isEmpty())
        return {};
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(ca, QSsl::Pem);
    // An unreadable path or a file with no PEM certificate gives an empty list, reported here.
    if (certs.isEmpty())
        return QStringLiteral("no certificate in the CA file %1").arg(ca);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(certs);
    // Only connections that take the default configuration after this call see the added CA.
    QSslConfiguration::setDefaultConfiguration(conf);
    return {};
}
