/*
 * Reads the baseboard identity once per process by running the system's management tool, and keeps
 * the parsed map in process-wide state. baseboard lets one caller at a time through its own mutex,
 * checks the kept map under the state mutex, runs the tool through _exec, parses the text with
 * parseBaseboard and stores the result, empty fields included. The state mutex guards both the
 * kept map and the replaceable command runner. setCommandRunner clears the kept map, so the next
 * baseboard call uses the new runner.
 */
#include "core/WindowsInfo.h"

#include "core/Fluent.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

namespace {

struct State
{
    QMutex mutex;
    HostAccess::CommandRunner runner;
    std::optional<QVariantMap> windowsInfoData; // kept for the whole run, also when empty
};

State &state()
{
    // A function-local static is built on the first call, thread-safely under C++11, so either
    // thread may be the first to ask.
    static State s;
    return s;
}

HostAccess::CommandRunner currentRunner()
{
    // Caller holds the mutex.
    if (state().runner)
        return state().runner;
    // An empty runner, as resetForTests sets it, falls back to starting real processes.
    return &HostAccess::runProcess;
}

QString textOf(const QVariantMap &map, const QString &name)
{
    const QVariant v = map.value(name);
    // Only a real string counts: a missing key or a value of another type becomes empty text, so
    // every field of the result is a string.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

QStringList WindowsInfo::wmicArguments()
{
    const QStringList fields{QStringLiteral("Manufacturer"), QStringLiteral("SerialNumber"), QStringLiteral("Version"),
                             QStringLiteral("Product")};
    QStringList args{QStringLiteral("baseboard"), QStringLiteral("get")};
    // Joining with ", " and splitting on the space leaves the commas attached to every name but
    // the last.
    args += fields.join(QStringLiteral(", ")).split(QLatin1Char(' '));
    args << QStringLiteral("/VALUE");
    return args;
}

QString WindowsInfo::wmicProgram()
{
    const QString root = qEnvironmentVariable("SystemRoot");
    if (!root.isEmpty()) {
        const QString full = QDir(root).filePath(QStringLiteral("System32/wbem/WMIC.exe"));
        if (QFileInfo::exists(full))
            return QDir::toNativeSeparators(full);
    }
    return QStringLiteral("wmic");
}

QString WindowsInfo::decodeOutput(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const bool bom16 = bytes.startsWith("\xFF\xFE");
    // Text of ASCII field names in UTF-16LE has a zero in every second byte.
    qsizetype zeros = 0;
    // Only odd offsets are counted; for 8 bytes of ASCII text in UTF-16LE, all 4 odd bytes are
    // zero.
    for (qsizetype i = 1; i < bytes.size(); i += 2)
        zeros += bytes.at(i) == '\0';
    // At least half of the odd positions must be zero: with 8 bytes, size / 2 is 4, so 2 zeros
    // pass (2 * 2 >= 4).
    if (bom16 || (bytes.size() >= 2 && zeros * 2 >= bytes.size() / 2)) {
        QStringDecoder decode(QStringConverter::Utf16LE);
        QString text = decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    // Input that is not valid UTF-8 is decoded again, as a whole, with the local 8-bit code page.
    if (utf8.hasError())
        text = QString::fromLocal8Bit(bytes);
    return text;
}

std::optional<QString> WindowsInfo::_exec(const QString &program, const QStringList &arguments)
{
    HostAccess::CommandRunner run;
    {
        QMutexLocker lock(&state().mutex);
        // The runner is copied under the lock and called outside it, so a run lasting up to
        // timeLimitMs does not hold up setCommandRunner.
        run = currentRunner();
    }
    const HostAccess::CommandResult r = run(program, arguments, timeLimitMs);
    // Not starting, not finishing and a non-zero exit all become no answer, which parseBaseboard
    // turns into empty fields.
    if (!r.started || !r.finished || r.exitCode != 0)
        return std::nullopt;
    return decodeOutput(r.standardOutput);
}

QVariantMap WindowsInfo::parseBaseboard(const std::optional<QString> &output)
{
    const QVariant answer = output ? QVariant(*output) : QVariant();
    // toMap gives an empty map for anything that is not a map, so no answer yields every field
    // empty instead of failing.
    const QVariantMap parsed = fluent(answer).stringToList().listToMap().mapValue().value().toMap();
    return QVariantMap{
        {QStringLiteral("Brand"), textOf(parsed, QStringLiteral("Manufacturer"))},
        {QStringLiteral("Platform"), QStringLiteral("windows")},
        {QStringLiteral("Version"), textOf(parsed, QStringLiteral("Version"))},
        {QStringLiteral("Model"), textOf(parsed, QStringLiteral("Product"))},
        {QStringLiteral("Uuid"), textOf(parsed, QStringLiteral("SerialNumber"))},
    };
}

QVariantMap WindowsInfo::baseboard()
{
    // The request worker may ask at the same time as the interface thread; the lock keeps the tool
    // to one run.
    static QMutex once;
    // The lock is held for the whole run, so a second caller waits and then finds the stored map
    // instead of starting the tool again.
    QMutexLocker onceLock(&once);
    {
        QMutexLocker lock(&state().mutex);
        if (state().windowsInfoData)
            return *state().windowsInfoData;
    }
    const QVariantMap map = parseBaseboard(_exec(wmicProgram(), wmicArguments()));
    QMutexLocker lock(&state().mutex);
    // The map is stored even when every field is empty, so a failed read is not tried again until
    // setCommandRunner clears it.
    state().windowsInfoData = map;
    return map;
}

void WindowsInfo::setCommandRunner(HostAccess::CommandRunner runner)
{
    QMutexLocker lock(&state().mutex);
    state().runner = std::move(runner);
    state().windowsInfoData.reset();
}

void WindowsInfo::resetForTests()
{
    setCommandRunner({});
}
