// The translation table, the locale texts and the language choice.
#include "TestSupport.h"
#include "core/CacheUtils.h"
#include "core/LocaleController.h"
#include "core/LocaleState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Registers AppLocale with the meta-type system so it can be a QTest data column and a QFETCH
// target.
Q_DECLARE_METATYPE(AppLocale)

namespace {
// Arguments run language, country, script, while AppLocale takes language, script, country:
// loc("zh", "CN", "Hans") has script Hans and country CN.
AppLocale loc(const QString &language, const QString &country = {}, const QString &script = {})
{
    return AppLocale{language, script, country};
}

// Collects the names after '@' made of ASCII letters, digits and underscores, so "@a and @a" gives
// {a} and a lone '@' adds nothing; comparing these sets ignores order and repeats.
QSet<QString> placeholderNames(const QString &text)
{
    QSet<QString> names;
    static const QRegularExpression re(QStringLiteral("@([A-Za-z0-9_]+)"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}
} // namespace

namespace QTest {
// Lets failing comparisons print an AppLocale as language/script/country; QTest frees the returned
// text with delete[], hence qstrdup.
template<>
char *toString(const AppLocale &l)
{
    return qstrdup(qPrintable(QStringLiteral("%1/%2/%3").arg(l.languageCode, l.scriptCode, l.countryCode)));
}
} // namespace QTest

class TestLocale : public QObject
{
    Q_OBJECT

    LocaleState *state() { return LocaleState::instance(); }

    // The system the test pretends to run on.
    void pretendSystem(const AppLocale &locale)
    {
        // Kept in a member that the source reads at each call.
        m_system = locale;
        // The lambda captures this, so cleanup installs an empty source before the test object
        // goes.
        state()->setSystemLocaleSource([this] { return m_system; });
    }

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer deletes the previous temporary folder, so no stored choice leaks
        // from one slot to the next.
        m_dir.reset(new QTemporaryDir);
        TestSupport::freshStore(*m_dir);
        // Slots that load fixture tables would otherwise leave them in place for the next one.
        QVERIFY(state()->loadTables(LocaleState::defaultTableDir()));
        // Every slot starts on a pretended Chinese system in zh, so a change to en must come from
        // the slot itself.
        pretendSystem(loc(QStringLiteral("zh"), QStringLiteral("CN")));
        state()->setLanguage(QStringLiteral("zh"));
    }
    void cleanup()
    {
        // Background saves finish before the folder goes.
        CacheUtils::instance()->flush();
        state()->setSystemLocaleSource({});
        // Restores the real tables and zh for whatever runs after the last slot.
        QVERIFY(state()->loadTables(LocaleState::defaultTableDir()));
        state()->setLanguage(QStringLiteral("zh"));
    }

    // --- lookup ---

    void lookup_data()
    {
        // Rows trace the lookup order: the language's own table, then zh, then the key itself.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en has it") << "en"
                                   << "两边都有"
                                   << "English text";
        QTest::newRow("zh has it") << "zh"
                                   << "两边都有"
                                   << "中文文本";
        // A key absent from en gives the zh text.
        QTest::newRow("missing in en gives zh") << "en"
                                                << "只有中文"
                                                << "只有中文的文本";
        // A key absent everywhere is returned unchanged.
        QTest::newRow("missing in both gives the key") << "en"
                                                       << "哪里都没有"
                                                       << "哪里都没有";
        // zh never consults en, so the key itself comes back.
        QTest::newRow("zh never falls back to en") << "zh"
                                                   << "只有英文"
                                                   << "只有英文";
        // An unsupported language reads the zh table.
        QTest::newRow("unsupported language reads zh") << "fr"
                                                       << "两边都有"
                                                       << "中文文本";
        // A country variant reads its language's table: en_GB uses en.
        QTest::newRow("country variant reads its language") << "en_GB"
                                                            << "两边都有"
                                                            << "English text";
        // An empty key gives empty text.
        QTest::newRow("empty key") << "en"
                                   << ""
                                   << "";
    }
    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The small fixture tables are loaded for each row.
        QVERIFY(state()->loadTables(TestSupport::fixture(QStringLiteral("locale"))));
        state()->setLanguage(language);
        QCOMPARE(LocaleState::tr(key), expected);
        // QML's qsTr() reaches the same table through the application's translator.
        state()->install();
        QCOMPARE(QCoreApplication::translate("AnyScreen", key.toUtf8().constData()), expected);
    }

    // Loading a broken table folder or a missing one returns false and keeps the tables loaded
    // before: en still gives the fixture text afterwards.
    void badTablesLeaveTheTablesAlone()
    {
        QVERIFY(state()->loadTables(TestSupport::fixture(QStringLiteral("locale"))));
        QVERIFY(!state()->loadTables(TestSupport::fixture(QStringLiteral("locale/broken"))));
        QVERIFY(!state()->loadTables(TestSupport::fixture(QStringLiteral("no/such/folder"))));
        state()->setLanguage(QStringLiteral("en"));
        QCOMPARE(LocaleState::tr(QStringLiteral("两边都有")), QStringLiteral("English text"));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        // fill swaps each @name for its parameter's text.
        QTest::newRow("one") << "当前语言是 @language" << QVariantMap{{"language", "English"}} << "当前语言是 English";
        // A name ends at the first character that is not an ASCII letter, digit or underscore, so
        // "的" closes @username.
        QTest::newRow("glued to text") << "来自@username的共享" << QVariantMap{{"username", "小明"}}
                                       << "来自小明的共享";
        QTest::newRow("twice") << "@a and @a" << QVariantMap{{"a", 1}} << "1 and 1";
        // Whole names are matched, so @free does not eat the start of @freeMemory.
        QTest::newRow("prefix names") << "@free / @freeMemory" << QVariantMap{{"free", "1G"}, {"freeMemory", "2G"}}
                                      << "1G / 2G";
        // A name without a parameter stays as written.
        QTest::newRow("missing parameter stays")
            << "@want at @datetime" << QVariantMap{{"want", "Mon"}} << "Mon at @datetime";
        // One pass only: the "@b" inserted for @a is not replaced again, though b has a value.
        QTest::newRow("value holding a name is not replaced again")
            << "@a-@b" << QVariantMap{{"a", "@b"}, {"b", "x"}} << "@b-x";
        QTest::newRow("numbers") << "@sec秒" << QVariantMap{{"sec", 59}} << "59秒";
        QTest::newRow("no parameters") << "a @b" << QVariantMap{} << "a @b";
        // An '@' followed by no name character stays, parameters or not.
        QTest::newRow("lone at sign") << "mail@ @" << QVariantMap{{"x", "y"}} << "mail@ @";
        // An empty value removes the placeholder entirely.
        QTest::newRow("empty value") << "[@client]" << QVariantMap{{"client", ""}} << "[]";
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        QCOMPARE(LocaleState::fill(text, params), expected);
    }

    void placeholdersThroughTheTable()
    {
        state()->setLanguage(QStringLiteral("en"));
        // tr with parameters looks the key up in the current language first and then fills the
        // found text.
        QCOMPARE(LocaleState::tr(QStringLiteral("当前语言"), {{QStringLiteral("language"), QStringLiteral("English")}}),
                 QStringLiteral("Currently language is English"));
        // Three parameters in one en text, each filled once.
        QCOMPARE(LocaleState::tr(QStringLiteral("定时任务描述"),
                                 {{"want", "Mon"}, {"datetime", "08:00:00"}, {"doit", "Power on"}}),
                 QStringLiteral("Mon at 08:00:00 Power on"));
        state()->setLanguage(QStringLiteral("zh"));
        // In zh the zh table's text is filled the same way.
        QCOMPARE(LocaleState::tr(QStringLiteral("来自谁的共享"), {{"username", "Tom"}}),
                 QStringLiteral("来自Tom的共享"));
    }

    // --- the real tables ---

    void tablesHoldEveryScreenKey()
    {
        // One key per line; the two characters backslash and n become a real newline, and blank or
        // '#' lines are skipped.
        QFile f(TestSupport::fixture(QStringLiteral("locale/screen_keys.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList missing;
        int count = 0;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QString key = QString::fromUtf8(raw).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            if (key.isEmpty() || key.startsWith(QLatin1Char('#')))
                continue;
            ++count;
            // Each key is checked in every supported language, and all misses are collected for
            // one message.
            for (const QString &lang : LocaleState::supportedLocales()) {
                if (!state()->hasKey(lang, key))
                    missing << lang + QLatin1Char(':') + key;
            }
        }
        // Keeps an empty or unreadable key list from passing without checking anything.
        QVERIFY(count > 0);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // The zh and en tables must hold the same keys, and for each key both texts must be non-empty
    // and use the same set of placeholder names.
    void tablesAgreeOnKeysAndPlaceholders()
    {
        const QStringList zhKeys = state()->keys(QStringLiteral("zh"));
        const QStringList enKeys = state()->keys(QStringLiteral("en"));
        // Compared as sets, so the order in which keys() returns them plays no part.
        QCOMPARE(QSet<QString>(zhKeys.begin(), zhKeys.end()), QSet<QString>(enKeys.begin(), enKeys.end()));
        QStringList differing;
        for (const QString &key : zhKeys) {
            const QString zh = state()->lookupIn(QStringLiteral("zh"), key);
            const QString en = state()->lookupIn(QStringLiteral("en"), key);
            if (zh.isEmpty() || en.isEmpty() || placeholderNames(zh) != placeholderNames(en))
                differing << key;
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
    }

    // Pins exact texts of the shipped tables in both languages, spacing and punctuation included.
    void tablesGiveTheFixedRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("app_name") << "app_name"
                                  << "Vandu"
                                  << "Vandu";
        QTest::newRow("我家") << "我家"
                              << "我家"
                              << "My home";
        QTest::newRow("确定退出") << "确定退出"
                                  << "再按一次返回键退出"
                                  << "Press the return key again to exit";
        QTest::newRow("加载中") << "加载中"
                                << "加载中..."
                                << "Loading...";
        QTest::newRow("语言标题") << "语言标题"
                                  << "选择语言"
                                  << "Language";
        QTest::newRow("theme.auto.subtitle") << "theme.auto.subtitle"
                                             << "跟随系统（Android 10+）"
                                             << "Follow the system（Android 10+）";
        QTest::newRow("智能设备") << "智能设备"
                                  << "个智能设备"
                                  << "smart devices";
        QTest::newRow("餐厅") << "餐厅"
                              << "餐厅"
                              << "Dinning room";
        // The trailing space in the en text must be in the table too.
        QTest::newRow("共享给") << "共享给"
                                << "共享给"
                                << "Share to ";
        // Multi-line texts compare with real newline characters.
        QTest::newRow("反馈内容描述")
            << "反馈内容描述"
            << "请详细描述您遇到的问题：\n1、打开某个页面\n2、执行某个操作遇到了什么问题\n3、其他附件描述"
            << "Please describe in detail the problem you encountered:\n1, opening a page\n2, what was "
               "the problem with performing an operation\n3, other attachment descriptions";
        QTest::newRow("下滑刷新") << "下滑刷新"
                                  << "下滑刷新"
                                  << "Pull down to refresh";
        QTest::newRow("已经到底") << "已经到底"
                                  << "已经到底"
                                  << "That's all";
    }
    void tablesGiveTheFixedRows()
    {
        QFETCH(QString, key);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        QCOMPARE(state()->lookupIn(QStringLiteral("zh"), key), zh);
        QCOMPARE(state()->lookupIn(QStringLiteral("en"), key), en);
    }

    // --- locale texts ---

    void string2Locale_data()
    {
        // Parsing splits on '_': one part is the language, two add the country, three are
        // language, script, country, and from four on the country is the fourth part with the
        // script second.
        QTest::addColumn<QString>("text");
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("asString");
        QTest::newRow("one part") << "en" << loc("en") << "en";
        QTest::newRow("two parts") << "en_US" << loc("en", "US") << "en_US";
        // The script survives parsing, but locale2String prints only language and country.
        QTest::newRow("three parts: language, script, country") << "zh_Hans_CN" << loc("zh", "CN", "Hans") << "zh_CN";
        QTest::newRow("four parts: the fourth is the country") << "sr_Latn_x_RS" << loc("sr", "RS", "Latn") << "sr_RS";
        // "a_b_c_DE_e" gives country DE from the fourth part and script b, while c and e are
        // dropped.
        QTest::newRow("five parts: still the fourth") << "a_b_c_DE_e" << loc("a", "DE", "b") << "a_DE";
        // "auto" parses as an ordinary language code.
        QTest::newRow("auto") << "auto" << loc("auto") << "auto";
        // An empty country after '_' counts as none and prints without an underscore.
        QTest::newRow("empty country") << "en_" << loc("en") << "en";
        QTest::newRow("empty") << "" << loc("") << "";
        // Parsing keeps a deprecated code; locale2String and localeFormat give the current one, so
        // iw prints as he.
        QTest::newRow("deprecated language iw") << "iw" << loc("iw") << "he";
        QTest::newRow("deprecated language in with country") << "in_ID" << loc("in", "ID") << "id_ID";
        QTest::newRow("deprecated ji") << "ji" << loc("ji") << "yi";
        QTest::newRow("deprecated jw") << "jw" << loc("jw") << "jv";
        // Language and region are replaced independently: mo_DD prints ro_DE.
        QTest::newRow("deprecated mo and region DD") << "mo_DD" << loc("mo", "DD") << "ro_DE";
        // Three-letter language codes are replaced too.
        QTest::newRow("three-letter deprecated language") << "kzj_MY" << loc("kzj", "MY") << "dtp_MY";
        QTest::newRow("region BU") << "my_BU" << loc("my", "BU") << "my_MM";
        QTest::newRow("region FX") << "fr_FX" << loc("fr", "FX") << "fr_FR";
        QTest::newRow("region TP") << "pt_TP" << loc("pt", "TP") << "pt_TL";
        QTest::newRow("region YD") << "ar_YD" << loc("ar", "YD") << "ar_YE";
        QTest::newRow("region ZR") << "fr_ZR" << loc("fr", "ZR") << "fr_CD";
        QTest::newRow("current codes stay") << "he_IL" << loc("he", "IL") << "he_IL";
        // Replacement is case-sensitive: IW is not replaced, and us is not upper-cased.
        QTest::newRow("case is kept as written") << "IW_us" << loc("IW", "us") << "IW_us";
    }
    void string2Locale()
    {
        QFETCH(QString, text);
        QFETCH(AppLocale, locale);
        QFETCH(QString, asString);
        QCOMPARE(LocaleState::string2Locale(text), locale);
        QCOMPARE(LocaleState::locale2String(locale), asString);
        // localeFormat replaces the codes like printing does, but keeps the script.
        const AppLocale formatted = LocaleState::localeFormat(locale);
        QCOMPARE(LocaleState::locale2String(formatted), asString);
        QCOMPARE(formatted.scriptCode, locale.scriptCode);
    }

    void localesListInOrder()
    {
        // Entries are maps with locale and title keys, auto first.
        const QVariantList list = state()->localesList();
        QCOMPARE(list.size(), 3);
        QStringList locales, titles;
        for (const QVariant &v : list) {
            locales << v.toMap().value(QStringLiteral("locale")).toString();
            titles << v.toMap().value(QStringLiteral("title")).toString();
        }
        QCOMPARE(locales, (QStringList{"auto", "en", "zh"}));
        QCOMPARE(titles, (QStringList{"自动", "English", "中文（简体）"}));
        // supportedLocales lists only the real languages, without auto.
        QCOMPARE(LocaleState::supportedLocales(), (QStringList{"en", "zh"}));
    }

    // --- the system's locale ---

    void getAutoLocale_data()
    {
        QTest::addColumn<AppLocale>("system");
        QTest::addColumn<QString>("expected");
        // Only the language decides: any en gives en, any zh gives zh whatever its script or
        // region, and everything else gives zh.
        QTest::newRow("English, US") << loc("en", "US") << "en";
        QTest::newRow("English, UK") << loc("en", "GB") << "en";
        QTest::newRow("English alone") << loc("en") << "en";
        QTest::newRow("Chinese, China") << loc("zh", "CN") << "zh";
        QTest::newRow("Chinese, Taiwan, traditional") << loc("zh", "TW", "Hant") << "zh";
        QTest::newRow("French") << loc("fr", "FR") << "zh";
        // The old code iw is not matched against the supported list, so it falls to zh.
        QTest::newRow("Hebrew under its old code") << loc("iw", "IL") << "zh";
        QTest::newRow("the C locale") << loc("C") << "zh";
        QTest::newRow("nothing") << loc("") << "zh";
    }
    void getAutoLocale()
    {
        QFETCH(AppLocale, system);
        QFETCH(QString, expected);
        pretendSystem(system);
        // getAutoLocale reads the system through the source set by pretendSystem.
        QCOMPARE(LocaleState::locale2String(state()->getAutoLocale()), expected);
    }

    void fromQLocale()
    {
        // fromQLocale gives language and country codes and leaves the script empty.
        QCOMPARE(LocaleState::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates)), loc("en", "US"));
        QCOMPARE(LocaleState::fromQLocale(QLocale(QLocale::Chinese, QLocale::China)), loc("zh", "CN"));
        QCOMPARE(LocaleState::fromQLocale(QLocale(QLocale::French, QLocale::France)), loc("fr", "FR"));
    }

    // --- the controller ---

    void startsInTheSystemLanguageWithoutAChoice_data()
    {
        // A null stored text means nothing is written; an empty one is written and reads as auto.
        QTest::addColumn<AppLocale>("system");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::newRow("English system") << loc("en", "US") << QString() << "en";
        QTest::newRow("Chinese system") << loc("zh", "CN") << QString() << "zh";
        QTest::newRow("French system") << loc("fr", "FR") << QString() << "zh";
        QTest::newRow("empty choice is auto") << loc("en", "US") << ""
                                              << "en";
        QTest::newRow("English chosen on a Chinese system") << loc("zh", "CN") << "en"
                                                            << "en";
        QTest::newRow("Chinese chosen on an English system") << loc("en", "AU") << "zh"
                                                             << "zh";
        // A stored three-part text is parsed, and its language en is used.
        QTest::newRow("three parts stored") << loc("zh", "CN") << "en_Latn_US"
                                            << "en";
        // An unsupported stored choice gives zh, not the system's en.
        QTest::newRow("unsupported choice falls back to zh") << loc("en", "US") << "de"
                                                             << "zh";
    }
    void startsInTheSystemLanguageWithoutAChoice()
    {
        QFETCH(AppLocale, system);
        QFETCH(QString, stored);
        QFETCH(QString, language);
        pretendSystem(system);
        // isNull tells the row with no stored choice from the one storing "".
        if (!stored.isNull())
            CacheUtils::instance()->write(QStringLiteral("app_locale"), stored);
        // Starting from the other language means the expected one can only come from onInit, which
        // also lets the spy see a languageChanged.
        state()->setLanguage(language == QLatin1String("zh") ? QStringLiteral("en") : QStringLiteral("zh"));
        QSignalSpy changed(state(), &LocaleState::languageChanged);
        LocaleController controller{LocaleState::instance()};
        controller.onInit();
        QCOMPARE(state()->language(), language);
        QVERIFY(changed.count() >= 1);
        // localeString gives back the stored text as written, "en_Latn_US" included, and "auto"
        // when nothing or an empty text is stored.
        QCOMPARE(controller.localeString(), stored.isEmpty() ? QStringLiteral("auto") : stored);
    }

    void choiceSurvivesARestart()
    {
        pretendSystem(loc("zh", "CN"));
        // Kept so the same store file can be reopened as a new start.
        const QString path = CacheUtils::instance()->filePath();
        {
            LocaleController controller{LocaleState::instance()};
            controller.onInit();
            QCOMPARE(state()->language(), QStringLiteral("zh"));
            QSignalSpy stored(&controller, &LocaleController::localeStringChanged);
            // changeLocale applies the language at once, writes app_locale and emits
            // localeStringChanged exactly once.
            controller.changeLocale(QStringLiteral("en"));
            QCOMPARE(state()->language(), QStringLiteral("en"));
            QCOMPARE(CacheUtils::instance()->read(QStringLiteral("app_locale")).toString(), QStringLiteral("en"));
            QCOMPARE(stored.count(), 1);
        }
        // The next start: a fresh store object on the same file, the language state reset.
        CacheUtils::open(path);
        // Forcing zh first means an en afterwards can come only from the stored choice.
        state()->setLanguage(QStringLiteral("zh"));
        LocaleController controller{LocaleState::instance()};
        controller.onInit();
        QCOMPARE(state()->language(), QStringLiteral("en"));

        // Back to "auto": the system's language again, stored as "auto".
        controller.changeLocale(QStringLiteral("auto"));
        // The pretended system is Chinese, so auto gives zh.
        QCOMPARE(state()->language(), QStringLiteral("zh"));
        QCOMPARE(CacheUtils::instance()->read(QStringLiteral("app_locale")).toString(), QStringLiteral("auto"));
    }

    void choiceIsStoredCanonical()
    {
        LocaleController controller{LocaleState::instance()};
        controller.onInit();
        // The choice is stored canonicalised, iw_IL as he_IL, while the language stays zh because
        // he is not supported.
        controller.changeLocale(QStringLiteral("iw_IL"));
        QCOMPARE(CacheUtils::instance()->read(QStringLiteral("app_locale")).toString(), QStringLiteral("he_IL"));
        QCOMPARE(state()->language(), QStringLiteral("zh"));
    }

    void clearedStoreReadsAuto()
    {
        CacheUtils::instance()->write(QStringLiteral("app_locale"), QStringLiteral("en"));
        QCOMPARE(state()->localeString(), QStringLiteral("en"));
        CacheUtils::instance()->clear();
        // localeString reads the store on each call, and once the key is gone it reads as auto.
        QCOMPARE(state()->localeString(), QStringLiteral("auto"));
    }

    void systemChangeFollowedOnlyWithAuto_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // auto and an absent choice both follow the system; a chosen language ignores it.
        QTest::newRow("auto follows") << "auto"
                                      << "en";
        QTest::newRow("absent is auto") << QString() << "en";
        QTest::newRow("a chosen language stays") << "zh"
                                                 << "zh";
    }
    void systemChangeFollowedOnlyWithAuto()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        if (!stored.isNull())
            CacheUtils::instance()->write(QStringLiteral("app_locale"), stored);
        pretendSystem(loc("zh", "CN"));
        LocaleController controller{LocaleState::instance()};
        controller.onInit();
        // Lets any change started by onInit settle first; the timeout is in milliseconds.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.systemChangePending(), 5000);
        QCOMPARE(state()->language(), QStringLiteral("zh"));

        // The system turns English and says so the way desktop systems do.
        pretendSystem(loc("en", "US"));
        QEvent localeChange(QEvent::LocaleChange);
        // The event goes to the application object, the one the controller reacts to.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);
        // With a chosen language nothing is even scheduled.
        if (expected == QLatin1String("zh")) {
            QVERIFY(!controller.systemChangePending());
        } else {
            // Not at once: after a short delay.
            QVERIFY(controller.systemChangePending());
            // The language stays zh until the delay runs out.
            QCOMPARE(state()->language(), QStringLiteral("zh"));
        }
        // After the delay the pending flag clears and the expected language holds.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.systemChangePending(), 5000);
        QCOMPARE(state()->language(), expected);
    }

    void systemReportOfTheSameLocaleChangesNothing()
    {
        pretendSystem(loc("en"));
        LocaleController controller{LocaleState::instance()};
        controller.onInit();
        QCOMPARE(state()->language(), QStringLiteral("en"));
        // A report naming the language already in use schedules nothing.
        controller.systemLocale(QStringLiteral("en"));
        QVERIFY(!controller.systemChangePending());
        // Another object's locale change is not the system's.
        QObject other;
        pretendSystem(loc("zh"));
        QEvent ev(QEvent::LocaleChange);
        // Although the pretended system is now zh, the event went to another object and is
        // ignored.
        QCoreApplication::sendEvent(&other, &ev);
        QVERIFY(!controller.systemChangePending());
    }

    void choosingALanguageCancelsAPendingSystemChange()
    {
        pretendSystem(loc("zh", "CN"));
        LocaleController controller{LocaleState::instance()};
        controller.onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.systemChangePending(), 5000);
        pretendSystem(loc("en", "US"));
        // A report of a new system locale schedules a delayed change.
        controller.systemLocale(QStringLiteral("en_US"));
        QVERIFY(controller.systemChangePending());
        // An explicit choice cancels it, so the delayed change cannot override the chosen
        // language.
        controller.changeLocale(QStringLiteral("zh"));
        QVERIFY(!controller.systemChangePending());
        QCOMPARE(state()->language(), QStringLiteral("zh"));
    }

private:
    // Holds the store's temporary folder for the current slot.
    std::unique_ptr<QTemporaryDir> m_dir;
    AppLocale m_system;
};

// QTEST_MAIN provides the application object that the translator and event tests need.
QTEST_MAIN(TestLocale)
#include "tst_locale.moc"
