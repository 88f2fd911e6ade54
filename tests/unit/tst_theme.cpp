// The theme state, its controller and the fonts.
#include "TestSupport.h"
#include "core/CacheUtils.h"
#include "core/ThemeController.h"
#include "core/ThemeState.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Something a choice can be made in: answers to close() like a sheet.
class FakeSheet : public QObject
{
    Q_OBJECT
public:
    // Counts close() calls so a test can check that a sheet passed to changeThemeMode is closed
    // exactly once.
    int closed = 0;
    // Q_INVOKABLE lets close be called by name through the meta-object system.
    Q_INVOKABLE void close() { ++closed; }
};
} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

    ThemeState *state() { return ThemeState::instance(); }

private Q_SLOTS:
    // Runs before every test. ThemeState is a shared instance, so it is set back to System mode on
    // a light system with a fresh store. Otherwise one test's choice would carry into the next.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        TestSupport::freshStore(*m_dir);
        state()->setThemeMode(ThemeState::System);
        state()->setSystemDark(false);
        state()->reloadColors();
    }
    // Runs after every test, before m_dir is replaced by the next init.
    void cleanup()
    {
        // Background saves finish before the folder goes.
        CacheUtils::instance()->flush();
    }

    // Only the exact lower-case words dark, light and system are accepted from the store.
    // Capitals, numbers, empty text and other words fall back to System. A non-empty code
    // overrides the stored value, and an unrecognised code gives System rather than the stored
    // choice.
    void syncTheme_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("mode");
        QTest::newRow("absent") << QVariant() << "" << int(ThemeState::System);
        QTest::newRow("stored dark") << QVariant("dark") << "" << int(ThemeState::Dark);
        QTest::newRow("stored light") << QVariant("light") << "" << int(ThemeState::Light);
        QTest::newRow("stored system") << QVariant("system") << "" << int(ThemeState::System);
        QTest::newRow("stored unexpected text") << QVariant("purple") << "" << int(ThemeState::System);
        QTest::newRow("stored in capitals") << QVariant("DARK") << "" << int(ThemeState::System);
        QTest::newRow("stored a number") << QVariant(1) << "" << int(ThemeState::System);
        QTest::newRow("stored empty") << QVariant("") << "" << int(ThemeState::System);
        QTest::newRow("code wins over the store") << QVariant("light") << "dark" << int(ThemeState::Dark);
        QTest::newRow("unexpected code") << QVariant("dark") << "night" << int(ThemeState::System);
    }
    void syncTheme()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, code);
        QFETCH(int, mode);
        if (stored.isValid())
            CacheUtils::instance()->write(QStringLiteral("app_theme"), stored);
        // Starts from a mode other than the expected one (Dark when Light is expected, otherwise
        // Light), so the test fails if syncTheme leaves the mode alone.
        state()->setThemeMode(mode == ThemeState::Light ? ThemeState::Dark : ThemeState::Light);
        // The controller works on the shared state, so its changes show through state().
        ThemeController controller{ThemeState::instance()};
        controller.syncTheme(code);
        QCOMPARE(int(state()->themeMode()), mode);
    }

    // onInit must read app_theme from the store and apply it.
    void startAppliesTheStoredChoice()
    {
        CacheUtils::instance()->write(QStringLiteral("app_theme"), QStringLiteral("dark"));
        ThemeController controller{ThemeState::instance()};
        controller.onInit();
        QCOMPARE(state()->themeMode(), ThemeState::Dark);
        QVERIFY(state()->isDark());
    }

    // Entries 0, 1 and 2 of themeList are system, light and dark, as themeListInOrder checks. A
    // choice may be one of these entries or a bare code string. An unrecognised code is stored and
    // applied as "system".
    void changeThemeModeStoresAppliesAndCloses_data()
    {
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        const QVariantList list = ThemeState::instance()->themeList();
        QTest::newRow("dark entry") << list.at(2) << "dark" << int(ThemeState::Dark);
        QTest::newRow("light entry") << list.at(1) << "light" << int(ThemeState::Light);
        QTest::newRow("system entry") << list.at(0) << "system" << int(ThemeState::System);
        QTest::newRow("code text") << QVariant("light") << "light" << int(ThemeState::Light);
        QTest::newRow("unexpected code is stored as system")
            << QVariant("sepia") << "system" << int(ThemeState::System);
    }
    void changeThemeModeStoresAppliesAndCloses()
    {
        QFETCH(QVariant, choice);
        QFETCH(QString, stored);
        QFETCH(int, mode);
        // Kept so the store can be reopened from the same file below.
        const QString path = CacheUtils::instance()->filePath();
        FakeSheet sheet;
        {
            ThemeController controller{ThemeState::instance()};
            controller.onInit();
            QSignalSpy modeChanged(state(), &ThemeState::themeModeChanged);
            // One call must store the code, apply the mode and close the sheet.
            controller.changeThemeMode(choice, &sheet);
            QCOMPARE(int(state()->themeMode()), mode);
            QCOMPARE(CacheUtils::instance()->read(QStringLiteral("app_theme")).toString(), stored);
            QCOMPARE(sheet.closed, 1);
            // Without a sheet nothing is closed, so the count stays at 1 while the choice is
            // applied again.
            controller.changeThemeMode(choice); // no sheet: nothing to close
            QCOMPARE(sheet.closed, 1);
        }
        // The next start: the store reopened from its file, the state reset.
        CacheUtils::open(path);
        // Sets a mode other than the expected one (Light when Dark is expected, otherwise Dark),
        // so only the stored choice can restore it.
        state()->setThemeMode(mode == ThemeState::Dark ? ThemeState::Light : ThemeState::Dark);
        ThemeController controller{ThemeState::instance()};
        controller.onInit();
        QCOMPARE(int(state()->themeMode()), mode);
    }

    // Index 0 is the dark theme and 1 the light one. System mode follows systemDark, while Light
    // and Dark ignore it; for example, Light on a dark system still gives 1.
    void shownThemeFollowsModeAndSystem_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<int>("index");
        QTest::newRow("system, light system") << int(ThemeState::System) << false << 1;
        QTest::newRow("system, dark system") << int(ThemeState::System) << true << 0;
        QTest::newRow("light on a dark system") << int(ThemeState::Light) << true << 1;
        QTest::newRow("dark on a light system") << int(ThemeState::Dark) << false << 0;
    }
    void shownThemeFollowsModeAndSystem()
    {
        QFETCH(int, mode);
        QFETCH(bool, systemDark);
        QFETCH(int, index);
        state()->setThemeMode(ThemeState::ThemeMode(mode));
        state()->setSystemDark(systemDark);
        QCOMPARE(state()->themeIndex(), index);
        QCOMPARE(state()->isDark(), index == 0);
        // theme() and backgroundColor() must match the getThemeData entry for the index chosen.
        QCOMPARE(state()->theme(), state()->getThemeData(index));
        QCOMPARE(state()->backgroundColor(), state()->getThemeData(index).value("backgroundColor").value<QColor>());
    }

    // Switching the application palette to a dark Window colour must turn systemDark on and emit
    // themeChanged. A light Window colour must turn it off again.
    void systemDarknessComesFromTheApplicationPalette()
    {
        const QPalette original = QGuiApplication::palette();
        QSignalSpy themeChanged(state(), &ThemeState::themeChanged);
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
        QGuiApplication::setPalette(dark);
        // QTRY_VERIFY polls, since the palette change may reach the state through an event rather
        // than at once.
        QTRY_VERIFY(state()->systemDark());
        QVERIFY(state()->isDark());
        // At least one emission is required, not exactly one, as the change may be reported more
        // than once.
        QVERIFY(themeChanged.count() >= 1);
        QPalette light = original;
        light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
        QGuiApplication::setPalette(light);
        QTRY_VERIFY(!state()->systemDark());
        // Restores the palette so later tests see the original system darkness.
        QGuiApplication::setPalette(original);
    }

    // getThemeData(0) is the dark theme and 1 the light one. Any other index, such as 7, gives the
    // light theme.
    void paletteIsAPairOfThemes()
    {
        const QVariantMap dark = state()->getThemeData(0);
        const QVariantMap light = state()->getThemeData(1);
        QCOMPARE(dark.value("brightness").toString(), QStringLiteral("dark"));
        QCOMPARE(light.value("brightness").toString(), QStringLiteral("light"));
        QCOMPARE(state()->getThemeData(7).value("brightness").toString(), QStringLiteral("light"));
        // Each listed colour must be present and valid in both themes.
        const QStringList rows{"backgroundColor", "textColor",        "subTextColor",   "iconColor",    "cardColor",
                               "chipColor",       "bottomSheetColor", "inputFillColor", "dividerColor", "shadeColor"};
        for (const QString &row : rows) {
            QVERIFY2(dark.value(row).value<QColor>().isValid(), qPrintable(row));
            QVERIFY2(light.value(row).value<QColor>().isValid(), qPrintable(row));
        }
        // Text must stand out from the background in both themes.
        auto lightness = [](const QVariantMap &t, const char *k) { return t.value(k).value<QColor>().lightness(); };
        // QColor lightness runs from 0 to 255. The thresholds demand a dark background under light
        // text, and the reverse for the light theme.
        QVERIFY(lightness(dark, "backgroundColor") < 80 && lightness(dark, "textColor") > 180);
        QVERIFY(lightness(light, "backgroundColor") > 180 && lightness(light, "textColor") < 80);
    }

    // Stored values 1 to 4 each pick their own accent. An absent, larger, negative or non-numeric
    // value gives the same colour as absent.
    void accentColourFromTheStore_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QColor>("primary");
        QTest::newRow("absent") << QVariant() << QColor(0xFF17D49D);
        QTest::newRow("1") << QVariant(1) << QColor(0xFFEC6619);
        QTest::newRow("2") << QVariant(2) << QColor(0xFFFFB125);
        QTest::newRow("3") << QVariant(3) << QColor(0xFFFA4444);
        QTest::newRow("4") << QVariant(4) << QColor(0xFF2196F3);
        QTest::newRow("past the list") << QVariant(5) << QColor(0xFF17D49D);
        QTest::newRow("negative") << QVariant(-1) << QColor(0xFF17D49D);
        QTest::newRow("not a number") << QVariant("blue") << QColor(0xFF17D49D);
    }
    void accentColourFromTheStore()
    {
        QFETCH(QVariant, stored);
        QFETCH(QColor, primary);
        if (stored.isValid())
            CacheUtils::instance()->write(QStringLiteral("ThemeColorsIndex"), stored);
        ThemeController controller{ThemeState::instance()};
        controller.onInit();
        QCOMPARE(state()->primaryColor(), primary);
        // The accent must be written into both themes' data, not only reported by primaryColor.
        QCOMPARE(state()->getThemeData(0).value("primaryColor").value<QColor>(), primary);
        QCOMPARE(state()->getThemeData(1).value("primaryColor").value<QColor>(), primary);
    }

    // The order is relied on by changeThemeMode's rows, which pick entries by index.
    void themeListInOrder()
    {
        const QVariantList list = state()->themeList();
        QCOMPARE(list.size(), 3);
        QStringList codes, titles;
        QList<int> modes;
        for (const QVariant &v : list) {
            const QVariantMap m = v.toMap();
            codes << m.value("code").toString();
            titles << m.value("title").toString();
            modes << m.value("mode").toInt();
            QVERIFY(!m.value("icon").toString().isEmpty());
        }
        QCOMPARE(codes, (QStringList{"system", "light", "dark"}));
        QCOMPARE(titles, (QStringList{"自动", "日间模式", "夜间模式"}));
        QCOMPARE(modes, (QList<int>{ThemeState::System, ThemeState::Light, ThemeState::Dark}));
    }

    // loadDigiFont returns a family name. Without the DSEG7 file at this path it must return
    // "monospace".
    void digitalFontIsTheInstalledOne()
    {
        const QString family = ThemeState::loadDigiFont();
        if (!QFile::exists(QStringLiteral("/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf"))) {
            QCOMPARE(family, QStringLiteral("monospace"));
            return;
        }
        QVERIFY2(family.startsWith(QStringLiteral("DSEG7")), qPrintable(family));
        QVERIFY(QFontDatabase::families().contains(family));
        // The loaded family must also appear in the theme data under digiFontFamily.
        QCOMPARE(state()->getThemeData(1).value("digiFontFamily").toString(), family);
    }

    // Linux only. When WenQuanYi Micro Hei is installed the application font must name it, and in
    // every case the font must contain the character checked.
    void chineseRendersWithTheCjkFont()
    {
#if defined(Q_OS_LINUX)
        ThemeState::applyApplicationFont();
        if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")))
            QVERIFY(QGuiApplication::font().families().contains(QStringLiteral("WenQuanYi Micro Hei")));
        // inFontUcs4 asks whether the application font itself has a glyph for the code point.
        QFontMetrics metrics(QGuiApplication::font());
        QVERIFY(metrics.inFontUcs4(0x6211)); // 我
#endif
    }

private:
    // Holds the current test's folder, which stays alive until the next init replaces it or the
    // test object is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Creates an application object with a GUI, which the palette and font tests use.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
