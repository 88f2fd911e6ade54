#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The deployment's configuration: build defaults (CMake cache variables), overridden at run time by
// a JSON file given with --config FILE or VANDU_CONFIG. Keys:
//   "mqtt": {"host", "port", "secure"}, "apiUrl", "jobUrl", "appSecret",
//   "caFile" (an extra CA to trust besides the system store; certificate checks stay on),
//   "apHost" (device access point, default 10.0.1.1), "apPort", "apPassword", "developerUid",
//   "homekitCode", "fileServer", "officeSite", "web" (the maker's pages by name), "dataDir".
class Config
{
public:
    // The map in force.
    static const QJsonObject &env();

    // Merges a configuration file over the build defaults; answers an error text, empty on success.
    static QString load(const QString &file);
    // Finds the file from the command line (--config FILE) or VANDU_CONFIG and loads it.
    static QString loadFromEnvironment(const QStringList &arguments);
    // Back to the build defaults (tests).
    static void reset();
    // Replaces single members (tests).
    static void set(const QString &key, const QJsonValue &value);

    static QString mqttHost();
    static int mqttPort();
    static bool mqttSecure();
    static QString apiUrl();
    static QString jobUrl();
    static QString appSecret();
    static QString caFile();
    static QString apHost();
    static int apPort();
    static QString apPassword();
    static QString developerUid();
    static QString homekitCode();
    static QString fileServer();
    static QString officeSite();
    static QString webPage(const QString &name);
    static QString dataDir();

    // Adds the extra CA (if any) to the default TLS configuration used by every connection.
    static QString installTrust();
};
