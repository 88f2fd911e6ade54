// The cache manager: size text, measuring and emptying a real directory tree.
#include "TestSupport.h"
#include "core/CacheUtils.h"
#include "core/UserCacheManageController.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The Android/iOS behaviour over a directory of the test's choosing.
class MobileCacheManager : public UserCacheManageController
{
public:
    // Keeps the directory that temporaryDirectory() hands back, so every measuring and clearing
    // step works inside the test's own folder.
    explicit MobileCacheManager(QString dir)
        : m_dir(std::move(dir))
    {}

protected:
    // Answering true puts the manager on the measuring and emptying path; the base manager on this
    // system keeps its starting text and touches nothing, as the last test checks.
    bool measuresCache() const override { return true; }
    QString temporaryDirectory() const override { return m_dir; }

private:
    QString m_dir;
};

// Parent folders are made first so nested paths such as sub/deeper/.hidden/c.bin can be created; a
// failed QVERIFY here leaves this helper early and records the failure for the calling test.
void makeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    // Resizing an empty file gives it exactly size bytes without writing content; a size of 0
    // leaves it empty.
    QVERIFY(f.resize(size));
}

// 524288 bytes; three of these make the 1.5 MiB the built tree holds.
constexpr qint64 kHalfMiB = 512 * 1024;

} // namespace

// The cache manager's private measuring and deleting steps.
template<>
struct TestAccess<UserCacheManageController>
{
    static double totalSize(const QFileInfo &entry)
    {
        return UserCacheManageController::_getTotalSizeOfFilesInDir(entry);
    }
    static void delDir(const QFileInfo &entry) { UserCacheManageController::_delDir(entry); }
    static QString renderSize(double bytes) { return UserCacheManageController::_renderSize(bytes); }
};
using CacheSteps = TestAccess<UserCacheManageController>;

class TestUserCacheManage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_storeDir;
    QTemporaryDir m_outside; // holds what links point at; must survive every clearing

    // A cache of exactly 1.5 MiB in files, with hidden entries, empty folders and links that
    // point outside (not counted, not followed when deleting).
    void buildTree(const QString &root)
    {
        makeFile(root + "/a.png", kHalfMiB);
        makeFile(root + "/sub/b.json", kHalfMiB);
        // The two files under deeper add up to one half MiB (524278 + 10), so the counted total is
        // 3 × 524288 = 1572864 bytes; the zero-byte file and the empty folders add nothing.
        makeFile(root + "/sub/deeper/.hidden/c.bin", kHalfMiB - 10);
        makeFile(root + "/sub/deeper/.d", 10);
        makeFile(root + "/zero", 0);
        QDir().mkpath(root + "/empty/inner");
        // A 10 MiB target makes any following of the link visible at once in the measured total.
        makeFile(m_outside.path() + "/big", 10 * 1024 * 1024);
        QDir().mkpath(m_outside.path() + "/folder");
        makeFile(m_outside.path() + "/folder/keep", 100);
        QVERIFY(QFile::link(m_outside.path() + "/big", root + "/link-to-file"));
        QVERIFY(QFile::link(m_outside.path() + "/folder", root + "/sub/link-to-folder"));
        // The target is never created, so this link dangles; clearing must still remove it.
        QVERIFY(QFile::link(root + "/nowhere", root + "/dangling"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_storeDir.isValid());
        TestSupport::freshStore(m_storeDir);
    }

    void renderSize_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        // Zero gets its own text, "0M", rather than "0.00B".
        QTest::newRow("nothing") << 0.0 << "0M";
        QTest::newRow("one byte") << 1.0 << "1.00B";
        QTest::newRow("a fraction that rounds to zero") << 0.004 << "0M";
        // 1024 is not above the step, so it stays in bytes; 1025 / 1024 = 1.0009 gives "1.00K".
        QTest::newRow("exactly 1024 stays in bytes") << 1024.0 << "1024.00B";
        QTest::newRow("1025 bytes") << 1025.0 << "1.00K";
        QTest::newRow("one and a half K") << 1536.0 << "1.50K";
        QTest::newRow("exactly 1 MiB stays in K") << 1048576.0 << "1024.00K";
        QTest::newRow("1.5 MiB") << 1.5 * 1024 * 1024 << "1.50M";
        QTest::newRow("3.2 MiB") << 3.2 * 1024 * 1024 << "3.20M";
        // 1.999 GiB is 2046.98 MiB, above 1024, so it moves to G, and 1.999 shown with two
        // decimals rounds to "2.00G".
        QTest::newRow("rounding up") << 1.999 * 1024 * 1024 * 1024 << "2.00G";
        // 5 TiB is 5120 GiB; with no larger unit the number simply grows in G.
        QTest::newRow("the units end at G") << 5.0 * 1024 * 1024 * 1024 * 1024 << "5120.00G";
        // A negative value renders like zero.
        QTest::newRow("not measurable") << -1.0 << "0M";
    }
    void renderSize()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(CacheSteps::renderSize(bytes), text);
    }

    void measuresRealTree()
    {
        QTemporaryDir tmp;
        buildTree(tmp.path());
        // Only the three regular files count: 1572864 bytes; links, empty folders and the zero
        // file add nothing.
        QCOMPARE(CacheSteps::totalSize(QFileInfo(tmp.path())), double(3 * kHalfMiB));
        QCOMPARE(CacheSteps::totalSize(QFileInfo(tmp.path() + "/a.png")), double(kHalfMiB));
        // A missing entry measures 0 rather than failing.
        QCOMPARE(CacheSteps::totalSize(QFileInfo(tmp.path() + "/missing")), 0.0);
        // A link is not followed, so even one to the 10 MiB file measures 0.
        QCOMPARE(CacheSteps::totalSize(QFileInfo(tmp.path() + "/link-to-file")), 0.0);

        MobileCacheManager manager(tmp.path());
        // Before any measuring the text is "0.0K", which differs from the "0M" that zero renders
        // to.
        QCOMPARE(manager.cacheSize(), QStringLiteral("0.0K"));
        QSignalSpy changed(&manager, &UserCacheManageController::cacheSizeChanged);
        manager.onReady(); // the ready step measures
        QCOMPARE(manager.cacheSize(), QStringLiteral("1.50M"));
        // The ready step sends exactly one change notice.
        QCOMPARE(changed.count(), 1);
        manager.loadCache(); // unchanged: no second notice
        QCOMPARE(changed.count(), 1);
    }

    void unreadableDirectoryCountsZero()
    {
        // A root user bypasses the permission bits, so the closed folder would still be read and
        // the total would be 5100.
        if (::geteuid() == 0)
            QSKIP("the owner of every file reads every directory");
        QTemporaryDir tmp;
        makeFile(tmp.path() + "/open/a", 100);
        makeFile(tmp.path() + "/closed/b", 5000);
        // With no permissions the folder can't be listed, so only the 100 bytes under open count.
        QFile::setPermissions(tmp.path() + "/closed", QFileDevice::Permissions());
        QCOMPARE(CacheSteps::totalSize(QFileInfo(tmp.path())), 100.0);
        // Owner rights come back so QTemporaryDir can remove the tree when it goes out of scope.
        QFile::setPermissions(tmp.path() + "/closed",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void clearCacheEmptiesTheDirectory()
    {
        QTemporaryDir tmp;
        buildTree(tmp.path());
        MobileCacheManager manager(tmp.path());
        manager.loadCache();
        QCOMPARE(manager.cacheSize(), QStringLiteral("1.50M"));

        manager.clearCache();
        // After clearing, the text is the zero rendering "0M", not the starting "0.0K".
        QCOMPARE(manager.cacheSize(), QStringLiteral("0M"));
        // The directory stays for later temporary files; everything in it is gone.
        QVERIFY(QFileInfo(tmp.path()).isDir());
        // Hidden and System are included so dotfiles and the dangling link would show up if they
        // survived.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        // Links were removed, not what they pointed at.
        QCOMPARE(QFileInfo(m_outside.path() + "/big").size(), 10 * 1024 * 1024);
        QVERIFY(QFileInfo::exists(m_outside.path() + "/folder/keep"));
    }

    void delDirRemovesTheEntry()
    {
        QTemporaryDir tmp;
        buildTree(tmp.path());
        // Removing sub takes its link-to-folder with it, while the folder the link points at keeps
        // its file.
        CacheSteps::delDir(QFileInfo(tmp.path() + "/sub"));
        QVERIFY(!QFileInfo::exists(tmp.path() + "/sub"));
        QVERIFY(QFileInfo::exists(tmp.path() + "/a.png"));
        QVERIFY(QFileInfo::exists(m_outside.path() + "/folder/keep"));
        CacheSteps::delDir(QFileInfo(tmp.path() + "/a.png"));
        QVERIFY(!QFileInfo::exists(tmp.path() + "/a.png"));
        // A path that doesn't exist is expected to pass without failing the test.
        CacheSteps::delDir(QFileInfo(tmp.path() + "/not-there")); // ignored
    }

    void desktopKeepsItsValueAndTouchesNothing()
    {
        // On this system the manager neither measures nor empties the shared temporary directory.
        QTemporaryDir tmp;
        makeFile(tmp.path() + "/someone-elses-file", 4096);
        // TMPDIR is saved so it can be put back; isNull tells an unset variable from an empty one.
        const QByteArray before = qgetenv("TMPDIR");
        // Pointing TMPDIR at this folder means any clearing by the base manager would hit the file
        // checked below.
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        UserCacheManageController manager;
        manager.onReady();
        manager.clearCache();
        // onReady and clearCache leave the starting text unchanged.
        QCOMPARE(manager.cacheSize(), QStringLiteral("0.0K"));
        QVERIFY(QFileInfo::exists(tmp.path() + "/someone-elses-file"));
        if (before.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestUserCacheManage)
#include "tst_usercachemanage.moc"
