// The client information map per system, the baseboard query and its parsing, the value wrapper.
#include "TestSupport.h"
#include "core/DeviceInfo.h"
#include "core/Fluent.h"
#include "core/WindowsInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads a recorded fixture whole as bytes; a missing or unreadable file stops the whole run
// through qFatal instead of failing one row, so every fixture named in a data table must exist.
QByteArray fixtureBytes(const QString &name)
{
    QFile f(TestSupport::fixture(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Answers the query with recorded output and counts how often it is asked.
struct FakeTool
{
    // Counts calls through the runner; the baseboard tests compare it with 1 to show that later
    // reads come from the stored board, not from the tool.
    int calls = 0;
    QString program;
    QStringList arguments;
    int timeLimit = 0;
    HostAccess::CommandResult answer;
    // The lambda captures this, so the FakeTool must outlive every call made through the runner
    // handed to WindowsInfo::setCommandRunner; answer must be set before such a call, since it is
    // returned unchanged each time.
    HostAccess::CommandRunner runner()
    {
        // Only the last program, arguments and time limit are kept, which baseboardParse checks
        // against wmicArguments and a positive limit.
        return [this](const QString &p, const QStringList &a, int t) {
            ++calls;
            program = p;
            arguments = a;
            timeLimit = t;
            return answer;
        };
    }
};

// Models a process that started and exited by itself; baseboardFailures overwrites started and
// finished afterwards to model a tool that never ran or was killed.
HostAccess::CommandResult finished(int exitCode, const QByteArray &out)
{
    HostAccess::CommandResult r;
    r.started = true;
    r.finished = true;
    r.exitCode = exitCode;
    r.standardOutput = out;
    return r;
}

// Reads every absolute path under a fixture folder instead of the root.
HostAccess::FileReader rootedAt(const QString &root)
{
    // The root is joined by plain concatenation, so /etc/os-release under root R reads
    // R/etc/os-release; a path without a leading slash would be glued onto the root's last folder
    // name.
    return [root](const QString &path) { return HostAccess::readLocalFile(root + path); };
}

// appVersion always comes from DeviceInfo::getVersion at call time, while the arguments fill
// osVersion, brand, model and deviceId in that order.
QVariantMap infoMap(const QString &os, const QString &brand, const QString &model, const QString &id)
{
    return QVariantMap{{"appVersion", DeviceInfo::getVersion()},
                       {"osVersion", os},
                       {"brand", brand},
                       {"model", model},
                       {"deviceId", id}};
}

} // namespace

// The private runner of the Windows query.
template<>
struct TestAccess<WindowsInfo>
{
    // Lets runnerOutcomes feed _exec a real runner result through a fake runner and check that no
    // output comes back.
    static std::optional<QString> exec(const QString &program, const QStringList &arguments)
    {
        return WindowsInfo::_exec(program, arguments);
    }
};

class TestDeviceInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each slot starts from the default sources with no board stored yet, which the call counts of
    // a fresh FakeTool in the baseboard tests depend on.
    void init() { DeviceInfo::resetSources(); }
    void cleanupTestCase() { DeviceInfo::resetSources(); }

    // ---- Fluent ----

    void stringToList_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariantList>("expected");
        // A null variant gives an empty list, not a list holding one empty string.
        QTest::newRow("nothing") << QVariant() << QVariantList{};
        // The empty piece after the last line end is kept, so two lines give three items.
        QTest::newRow("windows line ends") << QVariant("a\r\nb\r\n") << QVariantList{"a", "b", ""};
        // Both "\r\n" and "\n" split, and each blank line keeps its own empty item in place.
        QTest::newRow("mixed with blank lines") << QVariant("\r\na\n\nb") << QVariantList{"", "a", "", "b"};
        QTest::newRow("lone carriage return stays") << QVariant("a\rb") << QVariantList{"a\rb"};
        // Non-text values are turned into text first: 42 becomes the single item "42".
        QTest::newRow("number as text") << QVariant(42) << QVariantList{"42"};
    }
    void stringToList()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariantList, expected);
        QCOMPARE(fluent(value).stringToList().value().toList(), expected);
    }

    void listToMap_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariantMap>("expected");
        // Only a list input is mapped; a string, even one holding '=', gives an empty map.
        QTest::newRow("not a list") << QVariant("a=b") << QVariantMap{};
        QTest::newRow("nothing") << QVariant() << QVariantMap{};
        // Keys and values are trimmed at both ends while inner double spaces stay, and the line
        // "x" without '=' is dropped.
        QTest::newRow("trimmed around both sides")
            << QVariant(QVariantList{"  Manufacturer =  ASUSTeK  Computer   ", "x"})
            << QVariantMap{{"Manufacturer", "ASUSTeK  Computer"}};
        // Only the first '=' splits, so the rest stays in the value.
        QTest::newRow("first equals splits")
            << QVariant(QVariantList{"SerialNumber=A=B=="}) << QVariantMap{{"SerialNumber", "A=B=="}};
        QTest::newRow("later line wins") << QVariant(QVariantList{"a=1", "a=2"}) << QVariantMap{{"a", "2"}};
        // A trailing '=' keeps the key with an empty value.
        QTest::newRow("empty value") << QVariant(QVariantList{"Version="}) << QVariantMap{{"Version", ""}};
    }
    void listToMap()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariantMap, expected);
        QCOMPARE(fluent(value).listToMap().value().toMap(), expected);
    }

    void otherOperations()
    {
        QCOMPARE(fluent(QVariant("x")).mapValue().value().toMap(), QVariantMap{});
        QCOMPARE(fluent(QVariantMap{{"a", 1}}).mapValue().value().toMap(), (QVariantMap{{"a", 1}}));
        QCOMPARE(fluent(QVariant("1.2.30")).split().value().toList(), (QVariantList{"1", "2", "30"}));
        QCOMPARE(fluent(QVariant("1.2.30")).split()[2].value().toString(), QStringLiteral("30"));
        // An index past the end or a negative one gives an invalid variant rather than failing, as
        // does indexing a value that is not a list.
        QVERIFY(!fluent(QVariant("1.2.30")).split()[3].value().isValid());
        QVERIFY(!fluent(QVariant("1.2.30")).split()[-1].value().isValid());
        QVERIFY(!fluent(QVariant("text"))[0].value().isValid());
        QCOMPARE(fluent(QVariantMap{{"k", "v"}})[QStringLiteral("k")].value().toString(), QStringLiteral("v"));
        QVERIFY(!fluent(QVariantMap{{"k", "v"}})[QStringLiteral("z")].value().isValid());
        // With one argument replaceAll removes every occurrence, here the leading "v";
        // multi-character patterns such as "--" work the same way.
        QCOMPARE(fluent(QVariant("v1.2.3-beta")).replaceAll(QStringLiteral("v")).value().toString(),
                 QStringLiteral("1.2.3-beta"));
        QCOMPARE(fluent(QVariant("a--b--c")).replaceAll(QStringLiteral("--")).value().toString(),
                 QStringLiteral("abc"));
    }

    // ---- baseboard ----

    void wmicArguments()
    {
        // Pins the exact argument list: the trailing commas belong to their items, each item is
        // passed as one argument, and /VALUE comes last.
        QCOMPARE(WindowsInfo::wmicArguments(),
                 (QStringList{"baseboard", "get", "Manufacturer,", "SerialNumber,", "Version,", "Product", "/VALUE"}));
    }

    void baseboardParse_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QVariantMap>("expected");
        // Argument order is brand, version, model, uuid; every expected map also holds Platform
        // "windows".
        auto board = [](const QString &brand, const QString &version, const QString &model, const QString &uuid) {
            return QVariantMap{
                {"Brand", brand}, {"Platform", "windows"}, {"Version", version}, {"Model", model}, {"Uuid", uuid}};
        };
        QTest::newRow("windows line ends, blank lines, spaces")
            << "wmic/crlf_blank.txt" << board("ASUSTeK  Computer", "Rev X.0x", "PRIME B450M-A", "190436651202312");
        // The UTF-16 recording must decode to plain text before it is split, as the expected
        // values show.
        QTest::newRow("UTF-16 output") << "wmic/utf16.txt"
                                       << board("Micro-Star International Co., Ltd.", "2.0",
                                                "MAG B550 TOMAHAWK (MS-7C91)", "07C9112_K71E123456");
        // Values keep any '=' after the first, and lines without '=' are skipped instead of
        // breaking the parse.
        QTest::newRow("equals inside values, lines without equals")
            << "wmic/equals_inside.txt" << board("Dell Inc.", "", "Model=X", "A=B==C");
        QTest::newRow("no equals at all") << "wmic/no_equals.txt" << board("", "", "", "");
        // Plain newlines split as well, and names beyond the four requested ones are ignored.
        QTest::newRow("unix line ends, extra names")
            << "wmic/lf_extra.txt" << board("LENOVO", "Not Defined To Be Filled By O.E.M.", "3717", "L1HF12345");
    }
    void baseboardParse()
    {
        QFETCH(QString, fixture);
        QFETCH(QVariantMap, expected);
        FakeTool tool;
        tool.answer = finished(0, fixtureBytes(fixture));
        WindowsInfo::setCommandRunner(tool.runner());
        QCOMPARE(WindowsInfo::baseboard(), expected);
        // The runner must have been given exactly wmicArguments and some positive time limit.
        QCOMPARE(tool.arguments, WindowsInfo::wmicArguments());
        QVERIFY(tool.timeLimit > 0);
    }

    // Three failing outcomes: never started, finished with exit 1, started but not finished.
    void baseboardFailures_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing tool") << false << false << -1;
        QTest::newRow("non-zero exit with output") << true << true << 1;
        QTest::newRow("killed at the time limit") << true << false << -1;
    }
    void baseboardFailures()
    {
        QFETCH(bool, started);
        QFETCH(bool, ended);
        QFETCH(int, exitCode);
        FakeTool tool;
        // Every row carries good recorded output, so an empty board shows that the output is
        // ignored in each of these outcomes.
        tool.answer = finished(exitCode, fixtureBytes(QStringLiteral("wmic/crlf_blank.txt")));
        tool.answer.started = started;
        tool.answer.finished = ended;
        WindowsInfo::setCommandRunner(tool.runner());
        // Even a failed query keeps Platform "windows"; only the four board fields are empty.
        const QVariantMap empty{{"Brand", ""}, {"Platform", "windows"}, {"Version", ""}, {"Model", ""}, {"Uuid", ""}};
        QCOMPARE(WindowsInfo::baseboard(), empty);
        // Empty values stay for the run: the tool is not asked again.
        QCOMPARE(DeviceInfo::deviceInfoFor(DeviceInfo::Os::Windows), infoMap("", "", "", ""));
        QCOMPARE(WindowsInfo::baseboard(), empty);
        QCOMPARE(tool.calls, 1);
    }

    void baseboardRunsOnce()
    {
        FakeTool tool;
        tool.answer = finished(0, fixtureBytes(QStringLiteral("wmic/crlf_blank.txt")));
        WindowsInfo::setCommandRunner(tool.runner());
        for (int i = 0; i < 3; ++i) {
            // The map takes osVersion from the board's Version, brand from Brand, model from Model
            // and deviceId from Uuid: "Rev X.0x" becomes osVersion and "PRIME B450M-A" the model.
            QCOMPARE(DeviceInfo::deviceInfoFor(DeviceInfo::Os::Windows),
                     infoMap("Rev X.0x", "ASUSTeK  Computer", "PRIME B450M-A", "190436651202312"));
            QCOMPARE(WindowsInfo::baseboard().value("Brand").toString(), QStringLiteral("ASUSTeK  Computer"));
        }
        QCOMPARE(tool.calls, 1);
    }

    void missingToolWithTheRealRunner()
    {
        // No such tool here: the real runner reports it as not started, and every value is empty.
        QVERIFY(QStandardPaths::findExecutable(WindowsInfo::wmicProgram()).isEmpty());
        WindowsInfo::resetForTests();
        const QVariantMap board = WindowsInfo::baseboard();
        QCOMPARE(board.value("Platform").toString(), QStringLiteral("windows"));
        // The four board fields come back as empty strings.
        for (const char *k : {"Brand", "Version", "Model", "Uuid"})
            QCOMPARE(board.value(k).toString(), QString());
    }

    // ---- the real runner: no shell, exit codes, time limit ----

    void runnerStartsWithoutShell()
    {
        // printf runs directly; through a shell, "$(id)", "; echo x" and the backticks would be
        // expanded or split and the output would differ.
        const QString printf = QStandardPaths::findExecutable(QStringLiteral("printf"));
        if (printf.isEmpty())
            QSKIP("printf is not installed");
        // printf repeats "%s|" for each remaining argument, so each argument appears once followed
        // by '|', and "a b" staying whole shows no word splitting.
        const QStringList args{QStringLiteral("%s|"), QStringLiteral("a b"), QStringLiteral("$(id)"),
                               QStringLiteral("; echo x"), QStringLiteral("`id`")};
        const HostAccess::CommandResult r = HostAccess::runProcess(printf, args, 10000);
        QVERIFY(r.started);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.standardOutput, QByteArray("a b|$(id)|; echo x|`id`|"));
    }

    void runnerOutcomes_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("non-zero exit") << "false" << QStringList{} << 10000 << true << true << 1;
        // An absolute path skips the PATH search, so a missing file reaches the runner itself.
        QTest::newRow("missing program") << "/nonexistent/wmic" << QStringList{} << 10000 << false << false << -1;
        // A 30 second sleep against a limit of 300 must be cut off: started but never finished.
        QTest::newRow("past the time limit") << "sleep" << QStringList{"30"} << 300 << true << false << -1;
    }
    void runnerOutcomes()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, limit);
        QFETCH(bool, started);
        QFETCH(bool, ended);
        QFETCH(int, exitCode);
        // Bare names are resolved through the PATH, and the row is skipped if the tool is absent.
        if (!program.startsWith(QLatin1Char('/'))) {
            program = QStandardPaths::findExecutable(program);
            if (program.isEmpty())
                QSKIP("tool not installed");
        }
        const HostAccess::CommandResult r = HostAccess::runProcess(program, arguments, limit);
        QCOMPARE(r.started, started);
        QCOMPARE(r.finished, ended);
        // The exit code is compared only when the process ended by itself.
        if (ended)
            QCOMPARE(r.exitCode, exitCode);
        // A failure of any kind gives no answer.
        FakeTool tool;
        // Replaying the real result through the fake runner lets _exec judge exactly what
        // runProcess produced.
        tool.answer = r;
        WindowsInfo::setCommandRunner(tool.runner());
        QVERIFY(!TestAccess<WindowsInfo>::exec(program, arguments).has_value());
    }

    // ---- the client information map ----

    void linuxMap_data()
    {
        // Each row reads files from a folder under osrelease/ in the fixtures, so the absolute
        // paths the code asks for resolve inside it.
        QTest::addColumn<QString>("root");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("os-release and machine-id")
            << "debian"
            << infoMap("12", "Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux", "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
        // When both files exist, the values come from os-release.
        QTest::newRow("os-release wins over lsb-release")
            << "ubuntu" << infoMap("22.04", "Ubuntu 22.04.3 LTS", "Ubuntu", "aaaabbbbccccddddeeeeffff00001111");
        // Without os-release, lsb-release supplies the values and the id comes from the D-Bus
        // machine id file.
        QTest::newRow("lsb-release only, D-Bus machine id")
            << "lsbonly" << infoMap("21.2", "Linux Mint 21.2 Victoria", "Linux", "1234567890abcdef1234567890abcdef");
        // A missing VERSION_ID falls back to lsb-release's release value.
        QTest::newRow("no VERSION_ID: lsb-release's release")
            << "rolling" << infoMap("rolling", "Arch Linux", "Arch Linux", "unkown");
        QTest::newRow("os-release under /usr/lib")
            << "usrlib" << infoMap("39", "Fedora Linux 39 (Workstation Edition)", "Fedora Linux", "unkown");
        // The expected texts show quotes removed, an escaped double quote and a backslash kept as
        // characters, and bad lines skipped.
        QTest::newRow("quoting, escapes, bad lines")
            << "quoting" << infoMap("1.0 beta", "Single $quoted \\ text", "Distro \"Quoted\" Name", "unkown");
        // An empty value counts as absent, so the next source or the default is used.
        QTest::newRow("empty values fall through")
            << "emptyid" << infoMap("2.14", "Linux", "Gentoo", "feedfacefeedfacefeedfacefeedface");
        // With no readable file, brand and model default to "Linux" and osVersion and deviceId to
        // the fallback text.
        QTest::newRow("nothing readable") << "does-not-exist" << infoMap("unkown", "Linux", "Linux", "unkown");
    }
    void linuxMap()
    {
        QFETCH(QString, root);
        QFETCH(QVariantMap, expected);
        DeviceInfo::setFileReader(rootedAt(TestSupport::fixture(QStringLiteral("osrelease/") + root)));
        QCOMPARE(DeviceInfo::deviceInfoFor(DeviceInfo::Os::Linux), expected);
    }

    void thisMachine()
    {
        // The machine's own files, through the real reader: five texts, none empty.
        const QVariantMap map = DeviceInfo::getDeviceInfo();
        QCOMPARE(map.size(), 5);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            QVERIFY2(!it->toString().isEmpty(), qPrintable(it.key()));
        QCOMPARE(map.value("appVersion").toString(), DeviceInfo::getVersion());
    }

    void macMap_data()
    {
        QTest::addColumn<QStringList>("facts"); // computer name, architecture, model, kernel, host
        QTest::addColumn<QString>("deviceId");
        // Each deviceId is a fixed 32-character hexadecimal text computed from the facts;
        // all-empty facts still give a non-empty one.
        QTest::newRow("laptop, non-ASCII name")
            << QStringList{QStringLiteral("Ada’s MacBook Pro"), "arm64", "MacBookPro18,3", "23.1.0", "adas-mbp.local"}
            << "51ccffe3f311d204e3fcdc85bd9d7c42";
        QTest::newRow("mini") << QStringList{"office-mini", "x86_64", "Macmini8,1", "22.6.0", "office-mini"}
                              << "40ff3585f7f9852ab0500d822929dbe4";
        QTest::newRow("all parts empty") << QStringList{"", "", "", "", ""} << "baea044d32c787353f49b168a215e098";
    }
    void macMap()
    {
        QFETCH(QStringList, facts);
        QFETCH(QString, deviceId);
        // The provider replaces the real query; ok = true marks it as succeeded.
        DeviceInfo::setMacFactsProvider([facts] {
            DeviceInfo::MacFacts f;
            f.ok = true;
            f.computerName = facts.at(0);
            f.architecture = facts.at(1);
            f.model = facts.at(2);
            f.kernelVersion = facts.at(3);
            f.hostName = facts.at(4);
            return f;
        });
        // Brand is always "Mac", osVersion the kernel version and model the model fact; the
        // computer name, architecture and host name appear in no field directly.
        QCOMPARE(DeviceInfo::deviceInfoFor(DeviceInfo::Os::MacOS), infoMap(facts.at(3), "Mac", facts.at(2), deviceId));
    }

    void macQueryFails()
    {
        // A default MacFacts counts as a failed query, and every field falls back to the fallback
        // text.
        DeviceInfo::setMacFactsProvider([] { return DeviceInfo::MacFacts{}; });
        QCOMPARE(DeviceInfo::deviceInfoFor(DeviceInfo::Os::MacOS), infoMap("unkown", "unkown", "unkown", "unkown"));
    }

    void otherSystems_data()
    {
        QTest::addColumn<int>("os");
        QTest::newRow("any other") << int(DeviceInfo::Os::Other);
        // Their queries exist only in builds for those systems; elsewhere the defaults stand.
        if (DeviceInfo::currentOs() != DeviceInfo::Os::Android)
            QTest::newRow("android elsewhere") << int(DeviceInfo::Os::Android);
        if (DeviceInfo::currentOs() != DeviceInfo::Os::IOS)
            QTest::newRow("ios elsewhere") << int(DeviceInfo::Os::IOS);
    }
    void otherSystems()
    {
        QFETCH(int, os);
        QCOMPARE(DeviceInfo::deviceInfoFor(DeviceInfo::Os(os)), infoMap("unkown", "unkown", "unkown", "unkown"));
    }

    // getVersion reads QCoreApplication::applicationVersion at each call, and the map picks up the
    // change at once.
    void versionIsThePackagesVersion()
    {
        const QString before = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        QCOMPARE(DeviceInfo::getVersion(), QStringLiteral("9.8.7"));
        QCOMPARE(DeviceInfo::deviceInfoFor(DeviceInfo::Os::Other).value("appVersion").toString(),
                 QStringLiteral("9.8.7"));
        // Restored so later slots, and infoMap, see the version they started with.
        QCoreApplication::setApplicationVersion(before);
    }
};

QTEST_GUILESS_MAIN(TestDeviceInfo)
#include "tst_deviceinfo.moc"
