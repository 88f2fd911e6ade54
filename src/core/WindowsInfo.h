#pragma once

#include "core/DeviceInfo.h"
#include "core/TestAccess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The Windows machine's baseboard identity from the management-instrumentation tool, read once per
// run: {"Brand", "Platform": "windows", "Version", "Model", "Uuid"}. Every value the tool does not
// give is the empty text, and a failed read is kept too, so the tool runs at most once per run.
class WindowsInfo
{
public:
    static QVariantMap baseboard();

    // The query's arguments: "baseboard", "get", "Manufacturer,", "SerialNumber,", "Version,",
    // "Product", "/VALUE".
    static QStringList wmicArguments();
    // The tool's path: under the system folder when it is there, so that a same-named program in
    // the working folder is never started instead.
    static QString wmicProgram();
    // The tool writes UTF-16 when its output is redirected on some systems and the code page on
    // others; both are accepted.
    static QString decodeOutput(const QByteArray &bytes);
    // Tool answer (or nothing) → baseboard map.
    static QVariantMap parseBaseboard(const std::optional<QString> &output);

    // Replaces the runner and forgets the kept map (tests).
    static void setCommandRunner(HostAccess::CommandRunner runner);
    static void resetForTests();

    static constexpr int timeLimitMs = 10000;

private:
    template<typename>
    friend struct TestAccess;
    // Standard output when the tool ends with exit code 0, nothing otherwise.
    static std::optional<QString> _exec(const QString &program, const QStringList &arguments);
};
