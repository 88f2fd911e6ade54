#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// How the client identity reaches the machine: running a tool and reading a file. Both can be
// replaced, so that the Windows and macOS paths are exercised on any system with recorded answers.
namespace HostAccess {

struct CommandResult
{
    bool started = false;  // false: the tool is missing or could not be started
    bool finished = false; // false: it crashed or ran past the time limit (and was killed)
    int exitCode = -1;
    QByteArray standardOutput;
};

// Starts program directly (no shell) with exactly these arguments and waits at most timeoutMs.
using CommandRunner = std::function<CommandResult(const QString &program, const QStringList &arguments, int timeoutMs)>;
// The whole content of a file, nothing when it cannot be read.
using FileReader = std::function<std::optional<QByteArray>(const QString &path)>;

CommandResult runProcess(const QString &program, const QStringList &arguments, int timeoutMs);
std::optional<QByteArray> readLocalFile(const QString &path);

} // namespace HostAccess

// The client information map: "appVersion", "osVersion", "brand", "model", "deviceId". Asked afresh
// by every caller (only the Windows baseboard part is kept for the run).
class DeviceInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum class Os { Android, IOS, Linux, MacOS, Windows, Other };

    // The facts the macOS identity is made of.
    struct MacFacts
    {
        bool ok = false; // false: the system could not be asked
        QString computerName;
        QString architecture;
        QString model;
        QString kernelVersion;
        QString hostName;
    };
    using MacFactsProvider = std::function<MacFacts()>;

    static DeviceInfo *create(QQmlEngine *, QJSEngine *);

    // The application version text as the package reports it.
    Q_INVOKABLE static QString getVersion();
    // The map for the system this runs on.
    Q_INVOKABLE static QVariantMap getDeviceInfo();
    // The map as the given system would build it from the current sources (tests).
    static QVariantMap deviceInfoFor(Os os);
    static Os currentOs();

    // Linux: os-release first, then lsb-release, per member; the machine id.
    static QVariantMap linuxInfo(const QString &version, const HostAccess::FileReader &readFile);
    // "KEY=value" files (os-release, lsb-release): comments, quoting and escapes as os-release allows.
    static QVariantMap parseKeyValueFile(const QByteArray &content);
    // macOS "deviceId": lowercase hex MD5 of name-arch-model-kernel-host.
    static QString macDeviceId(const MacFacts &facts);

    // Replaceable sources (tests); reset() goes back to the machine's own.
    static void setFileReader(HostAccess::FileReader reader);
    static void setMacFactsProvider(MacFactsProvider provider);
    static void resetSources();

private:
    DeviceInfo() = default;
};
