/*
 * Collects app version, OS version, brand, model and device id for QML, starting from "unkown"
 * defaults and filling them per platform. deviceInfoFor takes the platform as an argument, so the
 * Linux and macOS paths also run on other builds with injected sources. Linux reads os-release,
 * lsb-release and machine-id through a replaceable file reader. macOS asks uname, sysctl and
 * scutil, or a replaceable provider, and hashes those facts into an id. Android and iOS call the
 * platform APIs and keep the defaults on failure, and Windows copies four fields from
 * WindowsInfo::baseboard. One mutex guards the overrides, and resetSources restores the machine
 * sources.
 */
#include "core/DeviceInfo.h"

#include "core/WindowsInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QQmlEngine>
#include <QSysInfo>

#if defined(Q_OS_MACOS)
#include <sys/sysctl.h>
#include <sys/utsname.h>
#endif
#if defined(Q_OS_ANDROID)
#include <QJniEnvironment>
#include <QJniObject>
#include <QtCore/qcoreapplication_platform.h>
#endif
#if defined(Q_OS_IOS)
#include <objc/message.h>
#include <objc/runtime.h>
#include <sys/utsname.h>
#endif

namespace {

// The value QML sees for any field the platform could not supply.
const QString kUnknown = QStringLiteral("unkown");
// Files larger than this are not identity files; they are not read whole.
constexpr qint64 kMaxIdentityFile = 1 << 20;

// Overrides for the file reader and the macOS facts; an empty function means the machine itself is
// asked.
struct Sources
{
    QMutex mutex;
    HostAccess::FileReader readFile;
    DeviceInfo::MacFactsProvider macFacts;
};

Sources &sources()
{
    static Sources s;
    return s;
}

// Copies the reader under the lock so the caller runs it without holding the mutex.
HostAccess::FileReader fileReader()
{
    QMutexLocker lock(&sources().mutex);
    if (sources().readFile)
        return sources().readFile;
    return &HostAccess::readLocalFile;
}

// Every key except appVersion starts as "unkown", so a platform that fills nothing still answers
// all five keys.
QVariantMap defaults(const QString &version)
{
    return QVariantMap{{QStringLiteral("appVersion"), version},
                       {QStringLiteral("osVersion"), kUnknown},
                       {QStringLiteral("brand"), kUnknown},
                       {QStringLiteral("model"), kUnknown},
                       {QStringLiteral("deviceId"), kUnknown}};
}

// Returns the first non-empty value in order, e.g. {"", "22.04"} gives "22.04"; when all are empty
// it gives the fallback.
QString firstNonEmpty(std::initializer_list<QString> values, const QString &fallback)
{
    for (const QString &v : values)
        if (!v.isEmpty())
            return v;
    return fallback;
}

#if defined(Q_OS_MACOS)
// Two calls: the first asks only for the size, the second fills a buffer of that size; a failure
// or a zero size gives an empty string.
QString sysctlText(const char *name)
{
    size_t len = 0;
    if (sysctlbyname(name, nullptr, &len, nullptr, 0) != 0 || len == 0)
        return {};
    QByteArray buf(qsizetype(len), '\0');
    if (sysctlbyname(name, buf.data(), &len, nullptr, 0) != 0)
        return {};
    return QString::fromUtf8(buf.constData());
}

DeviceInfo::MacFacts machineMacFacts()
{
    DeviceInfo::MacFacts f;
    struct utsname u
    {};
    // Without uname the facts stay empty and ok stays false, so the caller keeps the defaults.
    if (uname(&u) != 0)
        return f;
    f.architecture = QString::fromUtf8(u.machine);
    f.kernelVersion = QSysInfo::kernelVersion();
    f.model = sysctlText("hw.model");
    f.hostName = sysctlText("kern.hostname");
    const HostAccess::CommandResult name = HostAccess::runProcess(
        QStringLiteral("/usr/sbin/scutil"), {QStringLiteral("--get"), QStringLiteral("ComputerName")}, 5000);
    // The computer name is optional: if scutil is missing, fails or times out, it stays empty.
    if (name.started && name.finished && name.exitCode == 0)
        f.computerName = QString::fromUtf8(name.standardOutput).trimmed();
    // Success depends on hw.model alone; the other fields may be empty.
    f.ok = !f.model.isEmpty();
    return f;
}
#endif

DeviceInfo::MacFacts macFacts()
{
    // The provider is copied under the lock and called outside it, so a provider may call
    // setMacFactsProvider itself without blocking on the mutex.
    DeviceInfo::MacFactsProvider provider;
    {
        QMutexLocker lock(&sources().mutex);
        provider = sources().macFacts;
    }
    if (provider)
        return provider();
#if defined(Q_OS_MACOS)
    return machineMacFacts();
#else
    return {};
#endif
}

#if defined(Q_OS_ANDROID)
// Any Java exception is a platform error: the caller keeps the "unkown" defaults.
bool androidInfo(QVariantMap &map)
{
    QJniEnvironment env;
    // Each field read clears any pending Java exception and marks ok false instead of stopping, so
    // all three fields are attempted.
    auto field = [&env](const char *cls, const char *name, bool &ok) {
        const QString v = QJniObject::getStaticObjectField(cls, name, "Ljava/lang/String;").toString();
        if (env.checkAndClearExceptions())
            ok = false;
        return v;
    };
    bool ok = true;
    const QString incremental = field("android/os/Build$VERSION", "INCREMENTAL", ok);
    const QString brand = field("android/os/Build", "BRAND", ok);
    const QString model = field("android/os/Build", "MODEL", ok);
    QJniObject context(QNativeInterface::QAndroidApplication::context());
    QJniObject resolver = context.callObjectMethod("getContentResolver", "()Landroid/content/ContentResolver;");
    const QString androidId =
        QJniObject::callStaticObjectMethod("android/provider/Settings$Secure", "getString",
                                           "(Landroid/content/ContentResolver;Ljava/lang/String;)Ljava/lang/String;",
                                           resolver.object(),
                                           QJniObject::fromString(QStringLiteral("android_id")).object<jstring>())
            .toString();
    // Values are written only when every call succeeded, so a partial read never mixes with the
    // defaults.
    if (env.checkAndClearExceptions() || !ok)
        return false;
    map.insert(QStringLiteral("osVersion"), incremental);
    map.insert(QStringLiteral("brand"), brand);
    map.insert(QStringLiteral("model"), model);
    map.insert(QStringLiteral("deviceId"), androidId);
    return true;
}
#endif

#if defined(Q_OS_IOS)
QString nsText(id object)
{
    if (!object)
        return {};
    // objc_msgSend must be cast to the called method's signature before it is used.
    const char *s = reinterpret_cast<const char *(*)(id, SEL)>(objc_msgSend)(object, sel_registerName("UTF8String"));
    return s ? QString::fromUtf8(s) : QString();
}

// A null receiver gives null, so the chained identifierForVendor then UUIDString sends end in an
// empty text.
id send(id object, const char *selector)
{
    if (!object)
        return nullptr;
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(object, sel_registerName(selector));
}

bool iosInfo(QVariantMap &map)
{
    Class deviceClass = objc_getClass("UIDevice");
    if (!deviceClass)
        return false;
    id device = reinterpret_cast<id (*)(Class, SEL)>(objc_msgSend)(deviceClass, sel_registerName("currentDevice"));
    if (!device)
        return false;
    struct utsname u
    {};
    // uname supplies the hardware code used as model; if it fails, nothing is written.
    if (uname(&u) != 0)
        return false;
    map.insert(QStringLiteral("osVersion"), nsText(send(device, "systemVersion")));
    map.insert(QStringLiteral("brand"), nsText(send(device, "model")));
    map.insert(QStringLiteral("model"), QString::fromUtf8(u.machine));
    map.insert(QStringLiteral("deviceId"), nsText(send(send(device, "identifierForVendor"), "UUIDString")));
    return true;
}
#endif

} // namespace

namespace HostAccess {

CommandResult runProcess(const QString &program, const QStringList &arguments, int timeoutMs)
{
    CommandResult r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    // The query tool waits for its input to close before it answers.
    p.setStandardInputFile(QProcess::nullDevice());
    // stderr is discarded, so only stdout is collected into the result.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    // Each stage has its own timeout, so a run can take up to twice timeoutMs plus the kill wait.
    if (!p.waitForStarted(timeoutMs))
        return r;
    r.started = true;
    // On timeout the process is killed and briefly awaited; started stays true and finished stays
    // false.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.standardOutput = p.readAllStandardOutput();
    return r;
}

std::optional<QByteArray> readLocalFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most kMaxIdentityFile bytes; a larger file is cut short rather than rejected.
    const QByteArray content = f.read(kMaxIdentityFile);
    // A read error gives nullopt, so linuxInfo tries the next path.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

} // namespace HostAccess

DeviceInfo *DeviceInfo::create(QQmlEngine *, QJSEngine *)
{
    // One instance for the process, created on the first QML request and kept under C++ ownership
    // so the engine never deletes it.
    static DeviceInfo *one = new DeviceInfo;
    QQmlEngine::setObjectOwnership(one, QQmlEngine::CppOwnership);
    return one;
}

QString DeviceInfo::getVersion()
{
    const QString v = QCoreApplication::applicationVersion();
    // An application that set no version reports the build's version text.
    return v.isEmpty() ? QStringLiteral(VANDU_VERSION) : v;
}

DeviceInfo::Os DeviceInfo::currentOs()
{
#if defined(Q_OS_ANDROID)
    return Os::Android;
#elif defined(Q_OS_IOS)
    return Os::IOS;
#elif defined(Q_OS_LINUX)
    return Os::Linux;
#elif defined(Q_OS_MACOS)
    return Os::MacOS;
#elif defined(Q_OS_WIN)
    return Os::Windows;
#else
    return Os::Other;
#endif
}

QVariantMap DeviceInfo::getDeviceInfo()
{
    return deviceInfoFor(currentOs());
}

QVariantMap DeviceInfo::deviceInfoFor(Os os)
{
    const QString version = getVersion();
    QVariantMap map = defaults(version);
    switch (os) {
    case Os::Android: {
#if defined(Q_OS_ANDROID)
        // Filled on a copy, so a failed query leaves the defaults untouched.
        QVariantMap filled = map;
        if (androidInfo(filled))
            map = filled;
#endif
        break;
    }
    case Os::IOS: {
#if defined(Q_OS_IOS)
        QVariantMap filled = map;
        if (iosInfo(filled))
            map = filled;
#endif
        break;
    }
    case Os::Linux:
        // Linux builds its own complete map, which replaces the defaults.
        map = linuxInfo(version, fileReader());
        break;
    case Os::MacOS: {
        const MacFacts f = macFacts();
        if (!f.ok)
            break; // the system could not be asked: the defaults stand
        map.insert(QStringLiteral("osVersion"), f.kernelVersion);
        map.insert(QStringLiteral("brand"), QStringLiteral("Mac"));
        map.insert(QStringLiteral("model"), f.model);
        map.insert(QStringLiteral("deviceId"), macDeviceId(f));
        break;
    }
    // Keys missing from the baseboard map give empty strings, not "unkown".
    case Os::Windows: {
        const QVariantMap board = WindowsInfo::baseboard();
        map.insert(QStringLiteral("osVersion"), board.value(QStringLiteral("Version")).toString());
        map.insert(QStringLiteral("brand"), board.value(QStringLiteral("Brand")).toString());
        map.insert(QStringLiteral("model"), board.value(QStringLiteral("Model")).toString());
        map.insert(QStringLiteral("deviceId"), board.value(QStringLiteral("Uuid")).toString());
        break;
    }
    // Other platforms, and Android or iOS requested on another build, return only the defaults.
    case Os::Other:
        break;
    }
    return map;
}

// Reads shell-style KEY=value lines: blank lines and # lines are skipped, the name must be
// letters, digits or underscores, and quotes are removed, e.g. PRETTY_NAME="Debian GNU/Linux 12"
// maps PRETTY_NAME to Debian GNU/Linux 12.
QVariantMap DeviceInfo::parseKeyValueFile(const QByteArray &content)
{
    QVariantMap map;
    const QString text = QString::fromUtf8(content);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines that start with one, which have no name.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        bool validName = !name.isEmpty();
        for (QChar c : name)
            validName = validName && (c.isLetterOrNumber() || c == QLatin1Char('_'));
        if (!validName)
            continue;
        const QString raw = line.mid(eq + 1).trimmed();
        QString value;
        value.reserve(raw.size());
        QChar quote;
        // Quotes open and close anywhere in the value, so a"b"c gives abc; outside single quotes a
        // backslash copies the next character, e.g. \" inside double quotes gives a quote, while a
        // trailing backslash is kept.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
                quote = c;
            } else if (!quote.isNull() && c == quote) {
                quote = QChar();
            } else if (c == QLatin1Char('\\') && quote != QLatin1Char('\'') && i + 1 < raw.size()) {
                value.append(raw.at(++i));
            } else {
                value.append(c);
            }
        }
        // A repeated name keeps its last value.
        map.insert(name, value);
    }
    return map;
}

QVariantMap DeviceInfo::linuxInfo(const QString &version, const HostAccess::FileReader &readFile)
{
    QVariantMap map = defaults(version);
    // Tries the paths in order and takes the first that reads, even if its content is empty.
    auto read = [&readFile](std::initializer_list<const char *> paths) -> std::optional<QByteArray> {
        for (const char *p : paths) {
            if (auto content = readFile(QString::fromLatin1(p)))
                return content;
        }
        return std::nullopt;
    };
    // A missing file parses as an empty map, so every lookup below falls through to the next
    // source or to the fallback.
    const QVariantMap os = parseKeyValueFile(read({"/etc/os-release", "/usr/lib/os-release"}).value_or(QByteArray()));
    const QVariantMap lsb = parseKeyValueFile(read({"/etc/lsb-release"}).value_or(QByteArray()));
    auto osv = [&os](const char *k) { return os.value(QString::fromLatin1(k)).toString().trimmed(); };
    auto lsbv = [&lsb](const char *k) { return lsb.value(QString::fromLatin1(k)).toString().trimmed(); };

    // VERSION_ID wins over DISTRIB_RELEASE; brand takes PRETTY_NAME, then DISTRIB_DESCRIPTION,
    // then "Linux".
    map.insert(QStringLiteral("osVersion"), firstNonEmpty({osv("VERSION_ID"), lsbv("DISTRIB_RELEASE")}, kUnknown));
    map.insert(QStringLiteral("brand"),
               firstNonEmpty({osv("PRETTY_NAME"), lsbv("DISTRIB_DESCRIPTION")}, QStringLiteral("Linux")));
    map.insert(QStringLiteral("model"), firstNonEmpty({osv("NAME")}, QStringLiteral("Linux")));

    QString machineId;
    for (const char *p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (auto content = readFile(QString::fromLatin1(p))) {
            // Only the first line counts; an unreadable file or an empty first line moves on to
            // the second path.
            machineId = QString::fromUtf8(*content).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (!machineId.isEmpty())
                break;
        }
    }
    map.insert(QStringLiteral("deviceId"), firstNonEmpty({machineId}, kUnknown));
    return map;
}

QString DeviceInfo::macDeviceId(const MacFacts &f)
{
    // Facts are joined with dashes, e.g. computer Office, arm64, model X1, kernel 23.1.0 and host
    // office give "Office-arm64-X1-23.1.0-office", whose MD5 hex is the id; renaming the computer
    // changes the id.
    const QString joined =
        QStringList{f.computerName, f.architecture, f.model, f.kernelVersion, f.hostName}.join(QLatin1Char('-'));
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Md5).toHex());
}

void DeviceInfo::setFileReader(HostAccess::FileReader reader)
{
    QMutexLocker lock(&sources().mutex);
    sources().readFile = std::move(reader);
}

void DeviceInfo::setMacFactsProvider(MacFactsProvider provider)
{
    QMutexLocker lock(&sources().mutex);
    sources().macFacts = std::move(provider);
}

// Clears both overrides and also resets the Windows query state through WindowsInfo.
void DeviceInfo::resetSources()
{
    setFileReader({});
    setMacFactsProvider({});
    WindowsInfo::resetForTests();
}
