// Downloads into the temporary directory: callbacks, ".temp" then rename, and file names from
// outside input that try to leave the directory.
#include "TestSupport.h"
#include "TlsTestServer.h"
#include "cloud/HttpsUtils.h"
#include "core/Config.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Collects everything one download reports through its four callbacks; the callbacks and the test
// share it through a shared_ptr, so it stays alive after the HttpsUtils temporary in run() is
// gone.
struct Events
{
    // One entry per begin callback: the tests expect an empty string when a fetch starts and the
    // existing file's path when the target is already on disk.
    QStringList begins;
    QList<double> progress;
    QString done;
    QString error;
    // True once done or error holds a non-empty string; begin and progress calls alone never count
    // as finished.
    bool finished() const { return !done.isEmpty() || !error.isEmpty(); }
};
} // namespace


// The private rounding step of download progress.
template<>
struct TestAccess<HttpsUtils>
{
    // Lets the tests check that each reported progress value is already in the form this rounding
    // step produces.
    static double processFormat(double x) { return HttpsUtils::_processFormat(x); }
};

// Downloads from a local TLS server into a temporary directory that sits inside m_outer, so a name
// that climbs one level would show up beside "tmp".
class TestHttpsDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_outer; // holds the temporary directory, so that escapes land in a known place
    // The "tmp" folder under m_outer, made the process's temporary path through TMPDIR in
    // initTestCase.
    QString m_temp;
    TlsTestServer m_server;
    // 3000 bytes of a..z repeated, so a short file shows up in the byte comparison; with 700-byte
    // chunks it goes out in five pieces (4 × 700 + 200).
    QByteArray m_payload;

    // Starts one download on a throwaway HttpsUtils and waits up to 20 s until it either finishes
    // or begin names an existing file, since nothing follows in that case. The wait's result is
    // dropped; each test checks the events itself.
    std::shared_ptr<Events> run(const QString &url, const QString &fileName, bool wait = true)
    {
        auto ev = std::make_shared<Events>();
        // Arguments in order: done callback, address, error callback, file name, progress
        // callback, begin callback.
        HttpsUtils().download([ev](const QString &file) { ev->done = file; }, url,
                              [ev](const QString &error) { ev->error = error; }, fileName,
                              [ev](double p) { ev->progress << p; }, [ev](const QString &file) { ev->begins << file; });
        if (wait)
            (void)QTest::qWaitFor(
                [&] { return ev->finished() || (!ev->begins.isEmpty() && !ev->begins.first().isEmpty()); }, 20000);
        return ev;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_outer.isValid());
        m_temp = QDir(m_outer.path()).filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_temp));
        // TMPDIR must be set before the first download; the QCOMPARE stops the suite when
        // QDir::tempPath does not follow it.
        qputenv("TMPDIR", m_temp.toUtf8());
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_temp).canonicalPath());
        // trustTestCa and listen return an empty string when they succeed, as the assertions here
        // treat them.
        QVERIFY(TlsTestServer::trustTestCa().isEmpty());
        QVERIFY(m_server.listen().isEmpty());
        for (int i = 0; i < 3000; ++i)
            m_payload += char('a' + i % 26);
        // Paths starting with "/missing" get a 404, "/cut" sends the full headers but closes after
        // 1000 body bytes, and any other path gets the payload in 700-byte chunks so progress is
        // reported several times.
        m_server.setHandler([this](const TlsTestServer::Request &r) {
            if (r.target.startsWith("/missing"))
                return TlsTestServer::Response{404, "gone"};
            if (r.target.startsWith("/cut")) {
                TlsTestServer::Response cut{200, m_payload, {{"Content-Type", "application/octet-stream"}}};
                cut.cutAfter = 1000;
                return cut;
            }
            TlsTestServer::Response resp{200, m_payload, {{"Content-Type", "application/octet-stream"}}};
            resp.chunkSize = 700;
            return resp;
        });
    }

    void downloadsThroughTempFile()
    {
        const QString url = m_server.baseUrl() + QStringLiteral("/files/vandu-2.1.0.apk?channel=web");
        // The name has no extension; ".apk" is taken from the address path, and the query after
        // "?" is not part of it.
        auto ev = run(url, QStringLiteral("vandu-2.1.0"));
        QVERIFY2(ev->error.isEmpty(), qPrintable(ev->error));
        const QString target = QDir(m_temp).filePath(QStringLiteral("vandu-2.1.0.apk"));
        QCOMPARE(QFileInfo(ev->done).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
        // Exactly one begin call with an empty string, which marks a fresh fetch.
        QCOMPARE(ev->begins, QStringList{QString()});
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), m_payload);
        // The ".temp" file was renamed into the target, so it must not remain.
        QVERIFY(!QFile::exists(target + QStringLiteral(".temp")));
        QVERIFY(ev->progress.size() >= 2);
        // Progress never goes down, ends at exactly 1.0, and processFormat leaves every value
        // unchanged.
        for (qsizetype i = 1; i < ev->progress.size(); ++i)
            QVERIFY(ev->progress.at(i) >= ev->progress.at(i - 1));
        QCOMPARE(ev->progress.last(), 1.0);
        for (double p : std::as_const(ev->progress))
            QCOMPARE(TestAccess<HttpsUtils>::processFormat(p), p);

        // The same target again: begin names the existing file and nothing is fetched.
        m_server.clearRequests();
        // The target now exists, so this run should stop after begin reports that file.
        auto again = run(url, QStringLiteral("vandu-2.1.0"));
        QCOMPARE(again->begins.size(), 1);
        QCOMPARE(QFileInfo(again->begins.first()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
        // The short pause gives a stray request time to reach the server before the test asserts
        // that none came and that neither done nor error fired.
        QTest::qWait(50);
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(!again->finished());
    }

    void unnamedDownloadUsesTheTime()
    {
        // Without a name, the base name must parse as an integer above the bound checked below,
        // and the suffix still comes from the address.
        auto ev = run(m_server.baseUrl() + QStringLiteral("/files/a.zip"), QString());
        QVERIFY2(ev->error.isEmpty(), qPrintable(ev->error));
        const QFileInfo done(ev->done);
        QCOMPARE(done.suffix(), QStringLiteral("zip"));
        QVERIFY(done.completeBaseName().toLongLong() > 1600000000000LL);
    }

    void httpFailure()
    {
        auto ev = run(m_server.baseUrl() + QStringLiteral("/missing/a.zip"), QStringLiteral("m"));
        // The error text is the status phrase followed by the code in parentheses.
        QCOMPARE(ev->error, QStringLiteral("Not Found (404)"));
        QVERIFY(ev->done.isEmpty());
        QVERIFY(!QFile::exists(QDir(m_temp).filePath(QStringLiteral("m.zip"))));
    }

    // Failures on the way reach the error callback; no target file appears (a partly written
    // ".temp" may stay behind).
    void brokenTransfers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        // A row starting with "/" is a path on the test server; the other holds a "%1" for a port
        // that nobody listens on.
        QTest::newRow("connection cut mid-body") << "/cut/b.zip"
                                                 << "cut";
        QTest::newRow("nobody listening") << "https://127.0.0.1:%1/files/b.zip"
                                          << "refused";
    }
    void brokenTransfers()
    {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        if (url.startsWith(QLatin1Char('/'))) {
            url = m_server.baseUrl() + url;
        } else {
            // Port 0 asks for a free port; the probe closes at the end of this block, before run,
            // so the connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            url = url.arg(probe.serverPort());
        }
        auto ev = run(url, fileName);
        // Here finished can only come from the error callback, as the next lines assert.
        QVERIFY(ev->finished());
        QVERIFY(!ev->error.isEmpty());
        QVERIFY(ev->done.isEmpty());
        // Begin still fires once with an empty string before the transfer fails.
        QCOMPARE(ev->begins, QStringList{QString()});
        const QString target = QDir(m_temp).filePath(fileName + QStringLiteral(".zip"));
        QVERIFY(!QFile::exists(target));
        // A partly written ".temp" may stay, but it must be shorter than the full payload.
        if (QFile::exists(target + QStringLiteral(".temp")))
            QVERIFY(QFileInfo(target + QStringLiteral(".temp")).size() < m_payload.size());
        // No progress value may reach 1.0 when the body never arrived whole.
        for (double p : std::as_const(ev->progress))
            QVERIFY(p < 1.0);
    }

    // Only web addresses are fetched: the address comes from the cloud's answer.
    void addressesThatAreNotWeb_data()
    {
        QTest::addColumn<QString>("url");
        // Each row is an address without http(s) or without a host; none may be fetched.
        QTest::newRow("local file") << "file:///etc/hostname";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.zip";
        QTest::newRow("data") << "data:application/zip;base64,UEsFBg==";
        QTest::newRow("no scheme") << "files/a.zip";
        QTest::newRow("no host") << "https:///a.zip";
    }
    void addressesThatAreNotWeb()
    {
        QFETCH(QString, url);
        auto ev = run(url, QStringLiteral("x"));
        // These are refused before begin fires, with an error starting "Invalid address".
        QVERIFY2(ev->error.startsWith(QLatin1String("Invalid address")), qPrintable(ev->error));
        QVERIFY(ev->begins.isEmpty());
        QVERIFY(ev->done.isEmpty());
        QVERIFY(!QFile::exists(QDir(m_temp).filePath(QStringLiteral("x.zip"))));
    }

    void namesThatWouldLeave_data()
    {
        // Most rows put separators, "..", an absolute path or a control character into the name;
        // the last two carry the bad part in the extension taken from the address path.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("parent in name") << "/files/a.zip"
                                        << "../escaped";
        QTest::newRow("dot dot") << "/files/a.zip"
                                 << "..";
        QTest::newRow("separator in name") << "/files/a.zip"
                                           << "sub/escaped";
        QTest::newRow("absolute name") << "/files/a.zip"
                                       << "/etc/escaped";
        QTest::newRow("backslash in name") << "/files/a.zip"
                                           << "..\\escaped";
        QTest::newRow("control character") << "/files/a.zip"
                                           << "bad\nname";
        // The extension comes from the address, so checking only fileName would let this one
        // through.
        QTest::newRow("encoded separator in extension") << "/files/a.zip%2F..%2F..%2Fescaped"
                                                        << "x";
        QTest::newRow("odd extension") << "/files/a.z-ip"
                                       << "x";
    }
    void namesThatWouldLeave()
    {
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        // Cleared so the empty-requests check below covers only this row.
        m_server.clearRequests();
        auto ev = run(m_server.baseUrl() + path, fileName);
        QVERIFY(ev->error.startsWith(QLatin1String("Invalid file name")));
        QVERIFY(ev->begins.isEmpty());
        QVERIFY(ev->done.isEmpty());
        // A short pause so that a request sent anyway would be recorded before the check.
        QTest::qWait(20);
        QVERIFY(m_server.requests().isEmpty());
        // Nothing was written anywhere above the temporary directory.
        const QStringList outside = QDir(m_outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(outside, QStringList{QStringLiteral("tmp")});
    }

    void processFormat_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        // Values with up to three decimals pass unchanged; longer ones are cut to two, not
        // rounded, so 0.999999 becomes 0.99 and 1/3 becomes 0.33.
        QTest::newRow("one decimal") << 0.5 << 0.5;
        QTest::newRow("three decimals kept") << 0.125 << 0.125;
        QTest::newRow("four truncated") << 0.1259 << 0.12;
        QTest::newRow("third") << 1.0 / 3.0 << 0.33;
        QTest::newRow("almost one") << 0.999999 << 0.99;
        QTest::newRow("one") << 1.0 << 1.0;
        QTest::newRow("zero") << 0.0 << 0.0;
    }
    void processFormat()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(TestAccess<HttpsUtils>::processFormat(in), out);
    }
};

// The event loop created here runs the network callbacks that qWaitFor waits for.
QTEST_GUILESS_MAIN(TestHttpsDownload)
#include "tst_https_download.moc"
