// The shared utilities: version comparison, relative times, sizes, masking, phone test, MD5, dates,
// link opening and the clipboard copy.
#include "cloud/DatesUtils.h"
#include "cloud/NumberUtils.h"
#include "cloud/RegexUtil.h"
#include "cloud/TextUtil.h"
#include "controls/ToastLayer.h"
#include "controls/Utils.h"
#include "core/LocaleState.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>
#include <memory>

// Slots run in declaration order, and several of them switch LocaleState's language. Each one that
// changes it sets "zh" again before returning, because humFormatNow expects Chinese text.
class TestUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row asks whether a is strictly newer than b. Parts compare as numbers, so 1.10.0 beats
    // 1.9.9 because 10 > 9. A missing part counts as 0, so 1.0.0 equals 1.0, while 1.0.1 beats
    // 1.0. An empty side is never newer. "1.2.3-beta" reads its third part as 3, and "1.x" reads x
    // as 0.
    void compareVersion_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.2.0 vs 1.10.0") << "1.2.0"
                                         << "1.10.0" << false;
        QTest::newRow("1.10.0 vs 1.9.9") << "1.10.0"
                                         << "1.9.9" << true;
        QTest::newRow("1.0.9 vs 1.1.0") << "1.0.9"
                                        << "1.1.0" << false;
        QTest::newRow("equal") << "2.3.4"
                               << "2.3.4" << false;
        QTest::newRow("major") << "2.0.0"
                               << "1.99.99" << true;
        QTest::newRow("empty a") << ""
                                 << "1.0.0" << false;
        QTest::newRow("empty b") << "1.0.0"
                                 << "" << false;
        QTest::newRow("b shorter, extra part") << "1.0.1"
                                               << "1.0" << true;
        QTest::newRow("b shorter, zero part") << "1.0.0"
                                              << "1.0" << false;
        QTest::newRow("a shorter") << "1.1"
                                   << "1.0.5" << true;
        QTest::newRow("suffix read as its digits") << "1.2.3-beta"
                                                   << "1.2.2" << true;
        QTest::newRow("not a number counts 0") << "1.x"
                                               << "1.0" << false;
    }
    void compareVersion()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(Utils::compareVersion(a, b), newer);
    }

    // The units as the user reads them in both languages (Chinese and English tables).
    void humFormat_data()
    {
        // Each row gives the milliseconds elapsed before now. Under 30 s shows "Just now", and so
        // does a negative value. Then come seconds, then minutes from 60 s, hours from 1 h and
        // days from 1 day. Months start at 30 days and years at 360 days. Counts are truncated:
        // 59999 ms is 59 s, and 359 days is 11 months (359/30 = 11.97). English keeps the plural
        // even for 1.
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("45 s") << qint64(45000) << "45秒前"
                              << "45 seconds ago";
        QTest::newRow("29 s") << qint64(29000) << "刚刚"
                              << "Just now";
        QTest::newRow("29.9 s") << qint64(29999) << "刚刚"
                                << "Just now";
        QTest::newRow("30 s") << qint64(30000) << "30秒前"
                              << "30 seconds ago";
        QTest::newRow("59 s") << qint64(59999) << "59秒前"
                              << "59 seconds ago";
        QTest::newRow("60 s") << qint64(60000) << "1分钟前"
                              << "1 minutes ago";
        QTest::newRow("59 min") << qint64(3599999) << "59分钟前"
                                << "59 minutes ago";
        QTest::newRow("1 h") << qint64(3600000) << "1小时前"
                             << "1 hours ago";
        QTest::newRow("1 day") << qint64(86400000) << "1天前"
                               << "1 days ago";
        QTest::newRow("29 days") << qint64(29) * 86400000 << "29天前"
                                 << "29 days ago";
        QTest::newRow("30 days") << qint64(30) * 86400000 << "1个月前"
                                 << "1 months ago";
        QTest::newRow("359 days") << qint64(359) * 86400000 << "11个月前"
                                  << "11 months ago";
        QTest::newRow("360 days") << qint64(360) * 86400000 << "1年前"
                                  << "1 years ago";
        QTest::newRow("future") << qint64(-5000) << "刚刚"
                                << "Just now";
    }
    void humFormat()
    {
        QFETCH(qint64, agoMs);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        // A fixed now, passed explicitly, keeps the table independent of the clock. Both languages
        // are checked on the same instant, and "zh" is set again at the end.
        const qint64 now = 1700000000000LL;
        LocaleState::instance()->setLanguage(QStringLiteral("zh"));
        QCOMPARE(DatesUtils::humFormat(now - agoMs, now), zh);
        LocaleState::instance()->setLanguage(QStringLiteral("en"));
        QCOMPARE(DatesUtils::humFormat(now - agoMs, now), en);
        LocaleState::instance()->setLanguage(QStringLiteral("zh"));
    }
    // This overload reads the clock itself. 45 s is far from any threshold, so a short delay
    // cannot change the text. The Chinese result depends on humFormat having left the language at
    // "zh".
    void humFormatNow()
    {
        QCOMPARE(DatesUtils::humFormat(QDateTime::currentMSecsSinceEpoch() - 45000), QStringLiteral("45秒前"));
    }

    // toGB takes megabytes with dec decimals and moves up a unit only above 1024, so 1024 stays MB
    // and 2048 becomes 2.0GB; 3.5*1024*1024 MB is 3.50TB. Zero or a negative value gives "0" with
    // no unit. byteToGB starts from bytes and is called without dec, so its rows expect two
    // decimals: 1536 B is 1.50KB.
    void sizes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("dec");
        QTest::addColumn<QString>("text");
        QTest::newRow("MB") << "toGB" << 512.0 << 2 << "512.00MB";
        QTest::newRow("exactly 1024 stays") << "toGB" << 1024.0 << 2 << "1024.00MB";
        QTest::newRow("GB") << "toGB" << 2048.0 << 1 << "2.0GB";
        QTest::newRow("TB") << "toGB" << 3.5 * 1024 * 1024 << 2 << "3.50TB";
        QTest::newRow("PB") << "toGB" << 2.0 * 1024 * 1024 * 1024 << 0 << "2PB";
        QTest::newRow("zero") << "toGB" << 0.0 << 2 << "0";
        QTest::newRow("negative") << "toGB" << -3.0 << 2 << "0";
        QTest::newRow("bytes") << "byteToGB" << 100.0 << 2 << "100.00B";
        QTest::newRow("KB") << "byteToGB" << 1536.0 << 2 << "1.50KB";
        QTest::newRow("GB from bytes") << "byteToGB" << 8.0 * 1024 * 1024 * 1024 << 2 << "8.00GB";
        QTest::newRow("beyond TB") << "byteToGB" << 3.0 * 1024 * 1024 * 1024 * 1024 * 1024 << 2 << "3.00PB";
        QTest::newRow("zero bytes") << "byteToGB" << 0.0 << 2 << "0";
    }
    void sizes()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(int, dec);
        QFETCH(QString, text);
        QCOMPARE(kind == QLatin1String("toGB") ? NumberUtils::toGB(value, dec) : NumberUtils::byteToGB(value), text);
    }

    // The mask is always four asterisks, whatever the span covers: two characters at 0..2 and the
    // two past index 5 are each replaced by "****". The six-character text comes back unchanged,
    // while a seven-character one is masked.
    void hideNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("masked");
        QTest::newRow("phone") << "13812345678" << 3 << 7 << "138****5678";
        QTest::newRow("six characters") << "123456" << 3 << 7 << "123456";
        QTest::newRow("seven characters") << "1234567" << 3 << 7 << "123****";
        QTest::newRow("end beyond text") << "1234567" << 5 << 20 << "12345****";
        QTest::newRow("other range") << "abcdefghij" << 0 << 2 << "****cdefghij";
    }
    void hideNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, masked);
        QCOMPARE(TextUtil::hideNumber(text, start, end), masked);
    }

    // A phone number here is exactly 11 ASCII digits starting with 1. Surrounding spaces are not
    // trimmed, and full-width digits are rejected.
    void regex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone") << "13800000000" << true;
        QTest::newRow("ten digits") << "1380000000" << false;
        QTest::newRow("twelve digits") << "138000000000" << false;
        QTest::newRow("not starting with 1") << "23800000000" << false;
        QTest::newRow("spaces") << " 13800000000" << false;
        QTest::newRow("full-width digits") << QString::fromUtf8("１３８００００００００") << false;
        QTest::newRow("empty") << "" << false;
    }
    void regex()
    {
        QFETCH(QString, text);
        QFETCH(bool, phone);
        QCOMPARE(RegexUtil::isTelephone(text), phone);
    }
    // matches searches anywhere in the text, so "ab12" matches \d+. Empty text gives false even
    // for ".*", and a pattern that does not compile gives false instead of an error.
    void regexMatches()
    {
        QVERIFY(RegexUtil::matches(QStringLiteral("\\d+"), QStringLiteral("ab12")));
        QVERIFY(!RegexUtil::matches(QStringLiteral("\\d+"), QStringLiteral("abc")));
        QVERIFY(!RegexUtil::matches(QStringLiteral(".*"), QString()));
        QVERIFY(!RegexUtil::matches(QStringLiteral("(unclosed"), QStringLiteral("unclosed")));
    }

    // The digest is lowercase hex, and an empty string hashes as empty input.
    void md5()
    {
        // Values from md5sum.
        QCOMPARE(Utils::stringToMd5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(Utils::stringToMd5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(Utils::stringToMd5(QStringLiteral("小明")), QStringLiteral("4cf350692a4a3bb54d13daacfe8c683b"));
    }

    void dates_data()
    {
        // The value can be an integer, a double from QML, text or a QDateTime. 1700000000 is read
        // as seconds, yet 86400000 is read as milliseconds (one day), and 1700000000123 lands on
        // the same second as 1700000000. Text that does not parse, and the fraction 1.5, give an
        // empty string.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // The process runs in UTC (see main).
        QTest::newRow("seconds") << QVariant(qint64(1700000000)) << "yyyy-MM-dd HH:mm:ss"
                                 << "2023-11-14 22:13:20";
        QTest::newRow("milliseconds") << QVariant(qint64(1700000000123)) << "yyyy-MM-dd HH:mm:ss"
                                      << "2023-11-14 22:13:20";
        QTest::newRow("seconds from QML") << QVariant(1700000000.0) << "HH:mm"
                                          << "22:13";
        QTest::newRow("short integer is ms") << QVariant(qint64(86400000)) << "yyyy-MM-dd"
                                             << "1970-01-02";
        QTest::newRow("text") << QVariant(QStringLiteral("2024-02-29 08:05:09")) << "dd/MM/yyyy HH:mm:ss"
                              << "29/02/2024 08:05:09";
        QTest::newRow("ISO text") << QVariant(QStringLiteral("2024-02-29T08:05:09Z")) << "yyyy-MM-dd HH:mm"
                                  << "2024-02-29 08:05";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC))
                                   << "yyyyMMddHHmmss"
                                   << "20200102030405";
        QTest::newRow("bad text") << QVariant(QStringLiteral("yesterday")) << "yyyy"
                                  << "";
        QTest::newRow("fraction") << QVariant(1.5) << "yyyy"
                                  << "";
    }
    void dates()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(DatesUtils::date(value, format), text);
    }
    // time() returns seconds within 5 s of the earlier reading, while time(13) returns
    // milliseconds, at least t*1000. An empty value formats the current date, so "yyyy" gives four
    // characters.
    void datesNow()
    {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const qint64 t = DatesUtils::time();
        QVERIFY(t >= before && t <= before + 5);
        QVERIFY(DatesUtils::time(13) >= t * 1000);
        QCOMPARE(DatesUtils::date(QString(), QStringLiteral("yyyy")).size(), 4);
    }

    void launchWebView()
    {
        QList<QUrl> opened;
        // The test opener records each URL it receives and reports failure for one host. The first
        // link reaches it once, and no toast is shown.
        Utils::setUrlOpener([&opened](const QUrl &u) {
            opened << u;
            return u.host() != QLatin1String("refused.invalid");
        });
        Utils::launchWebView(QStringLiteral("https://example.invalid/agreement"));
        QCOMPARE(opened.size(), 1);
        QVERIFY(!ToastLayer::instance()->toastVisible());

        const QStringList refused{QStringLiteral("not a link"), QStringLiteral("file:///etc/passwd"),
                                  QStringLiteral("javascript:alert(1)"), QString(),
                                  QStringLiteral("https://refused.invalid/")};
        for (const QString &link : refused) {
            // Hiding first means each visibility check sees only the toast raised for this link.
            ToastLayer::instance()->hideToast();
            Utils::launchWebView(link, true);
            QVERIFY(ToastLayer::instance()->toastVisible());
            QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("Could not launch ") + link);
        }
        // Text that is not a link, the file and javascript schemes and the empty string never
        // reach the opener. Each one still raises the toast, as does the https link the opener
        // refuses.
        QCOMPARE(opened.size(), 2); // only the refused https link reached the opener
        // Clearing the opener stops later calls from using a lambda that refers to this function's
        // local list.
        Utils::setUrlOpener({});
    }

    // Screens call the utilities as singletons of the Vandu module: each is the one C++ instance,
    // and the calls with QML's own values (numbers arrive as doubles) and default arguments work.
    void fromQml()
    {
        // English is set so the relative time reads "45 seconds ago". The component imports the
        // Vandu module and calls each singleton with QML values and default arguments.
        LocaleState::instance()->setLanguage(QStringLiteral("en"));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import Vandu
QtObject {
    property string hum: DatesUtils.humFormat(Date.now() - 45000)
    property string date: DatesUtils.date(1700000000, "yyyy-MM-dd HH:mm")
    property string dateNow: DatesUtils.date()
    property double seconds: DatesUtils.time()
    property string gb: NumberUtils.toGB(2048)
    property string bytes: NumberUtils.byteToGB(1536)
    property string masked: TextUtil.hideNumber("13812345678")
    property bool phone: RegexUtil.isTelephone("13800000000")
    property bool found: RegexUtil.matches("[0-9]+", "ab12")
    property bool emptyText: RegexUtil.matches(".*", "")
    property string md5: Utils.stringToMd5("abc")
    property bool newer: Utils.compareVersion("1.10.0", "1.9.9")
})",
                          QUrl(QStringLiteral("qrc:/probe/UtilsProbe.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The unique_ptr owns the created object, so it is deleted before the engine goes out of
        // scope.
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QCOMPARE(probe->property("hum").toString(), QStringLiteral("45 seconds ago"));
        QCOMPARE(probe->property("date").toString(), QStringLiteral("2023-11-14 22:13"));
        // With no arguments, date() formats the current time to 19 characters; toGB defaults to
        // two decimals, and hideNumber's default span masks 138****5678.
        QCOMPARE(probe->property("dateNow").toString().size(), 19);
        // A value between 1.6e9 and 1e10 shows that time() returns seconds rather than
        // milliseconds.
        QVERIFY(probe->property("seconds").toDouble() > 1600000000.0 && probe->property("seconds").toDouble() < 1e10);
        QCOMPARE(probe->property("gb").toString(), QStringLiteral("2.00GB"));
        QCOMPARE(probe->property("bytes").toString(), QStringLiteral("1.50KB"));
        QCOMPARE(probe->property("masked").toString(), QStringLiteral("138****5678"));
        QVERIFY(probe->property("phone").toBool());
        QVERIFY(probe->property("found").toBool());
        QVERIFY(!probe->property("emptyText").toBool());
        QCOMPARE(probe->property("md5").toString(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QVERIFY(probe->property("newer").toBool());

        // Looks up the engine's singleton by type name. Each must be the same object that the
        // static create returns, so QML and C++ share one instance.
        const auto one = [&engine](const char *name) {
            return engine.singletonInstance<QObject *>(qmlTypeId("Vandu", 1, 0, name));
        };
        QCOMPARE(one("DatesUtils"), static_cast<QObject *>(DatesUtils::create(nullptr, nullptr)));
        QCOMPARE(one("NumberUtils"), static_cast<QObject *>(NumberUtils::create(nullptr, nullptr)));
        QCOMPARE(one("TextUtil"), static_cast<QObject *>(TextUtil::create(nullptr, nullptr)));
        QCOMPARE(one("RegexUtil"), static_cast<QObject *>(RegexUtil::create(nullptr, nullptr)));
        QCOMPARE(one("Utils"), static_cast<QObject *>(Utils::create(nullptr, nullptr)));
        LocaleState::instance()->setLanguage(QStringLiteral("zh"));
    }

    // copyPassword puts the text on the clipboard and shows a toast in the current language. Each
    // language is checked, and the test ends on "zh".
    void copyPassword()
    {
        LocaleState::instance()->setLanguage(QStringLiteral("en"));
        Utils::copyPassword(QStringLiteral("s3cret"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
        QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("Copy success"));
        LocaleState::instance()->setLanguage(QStringLiteral("zh"));
        Utils::copyPassword(QStringLiteral("第二"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("第二"));
        QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("复制成功"));
    }
};

int main(int argc, char **argv)
{
    // TZ is set before the application exists, so every local-time conversion uses UTC and the
    // date rows give fixed text. QGuiApplication rather than a core application is needed for the
    // clipboard.
    qputenv("TZ", "UTC");
    QGuiApplication app(argc, argv);
    TestUtils t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_utils.moc"
