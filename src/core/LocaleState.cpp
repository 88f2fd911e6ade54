/*
 * Holds the translation tables and the interface language in one process-wide object, which is
 * both the QML singleton and the application's QTranslator. Lookups go to the current language's
 * table, then to "zh", then return the key itself. setCurrentLocale and loadTables emit
 * languageChanged, which retranslates each attached engine. The stored choice is read from the
 * cache on every access and is never cached here. Locale texts pass through a table of deprecated
 * subtags so that equivalent codes compare equal.
 */
#include "core/LocaleState.h"

#include "core/CacheUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <algorithm>

namespace {
const QString kStoreKey = QStringLiteral("app_locale");
const QString kAuto = QStringLiteral("auto");
const QString kFallback = QStringLiteral("zh");

bool loadTable(const QString &path, QHash<QString, QString> &table)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    table.clear();
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        // Members whose value is not a string are dropped rather than converted.
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return true;
}

// The deprecated subtags of the IANA registry with their preferred values, kept as data.
struct DeprecatedSubtags
{
    QHash<QString, QString> language;
    QHash<QString, QString> region;
};

const DeprecatedSubtags &deprecatedSubtags()
{
    // Read once, on first use; when the resource is missing or is not an object, both maps stay
    // empty and the canonical functions then return every code unchanged.
    static const DeprecatedSubtags data = [] {
        DeprecatedSubtags d;
        QFile f(QStringLiteral(":/Vandu/assets/data/deprecated_subtags.json"));
        if (!f.open(QIODevice::ReadOnly))
            return d;
        const QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
        const QJsonObject lang = obj.value(QStringLiteral("language")).toObject();
        for (auto it = lang.begin(); it != lang.end(); ++it)
            d.language.insert(it.key(), it.value().toString());
        const QJsonObject region = obj.value(QStringLiteral("region")).toObject();
        for (auto it = region.begin(); it != region.end(); ++it)
            d.region.insert(it.key(), it.value().toString());
        return d;
    }();
    return data;
}
} // namespace

LocaleState *LocaleState::instance()
{
    // Created on first call and never deleted, so it lives as long as the process.
    static LocaleState *state = new LocaleState;
    return state;
}

LocaleState *LocaleState::create(QQmlEngine *engine, QJSEngine *)
{
    LocaleState *state = instance();
    // C++ ownership keeps a QML engine from deleting the shared object when it collects its
    // wrapper.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    // Any engine that reads the language state follows language changes.
    state->install();
    state->attachEngine(engine);
    return state;
}

LocaleState::LocaleState()
{
    loadTables(defaultTableDir());
}

void LocaleState::install()
{
    // Without an application nothing is installed and the flag stays false, so a later call can
    // still install it.
    if (m_installed || !QCoreApplication::instance())
        return;
    m_installed = QCoreApplication::installTranslator(this);
}

void LocaleState::attachEngine(QQmlEngine *engine)
{
    if (!engine)
        return;
    // Entries of destroyed engines have become null through QPointer; pruning them first lets an
    // engine created at the same address be attached again.
    m_engines.removeAll(nullptr);
    for (const auto &e : std::as_const(m_engines)) {
        if (e == engine)
            return;
    }
    m_engines.append(engine);
    connect(this, &LocaleState::languageChanged, engine, &QQmlEngine::retranslate);
}

bool LocaleState::loadTables(const QString &dir)
{
    QHash<QString, QHash<QString, QString>> tables;
    for (const QString &lang : supportedLocales()) {
        QHash<QString, QString> table;
        // Any unreadable file aborts before m_tables is touched, so a partial set of tables never
        // replaces the current one.
        if (!loadTable(QDir(dir).filePath(lang + QStringLiteral(".json")), table))
            return false;
        tables.insert(lang, table);
    }
    m_tables = tables;
    // Emitted even though the language is unchanged, because bindings must redraw with the new
    // texts.
    Q_EMIT languageChanged(); // the same language, other texts: redraw
    return true;
}

// --- lookup ---

bool LocaleState::hasKey(const QString &language, const QString &key) const
{
    return m_tables.value(language).contains(key);
}

QString LocaleState::lookupIn(const QString &language, const QString &key) const
{
    return m_tables.value(language).value(key);
}

QString LocaleState::lookup(const QString &key) const
{
    const auto cur = m_tables.constFind(m_language);
    if (cur != m_tables.constEnd()) {
        const auto it = cur->constFind(key);
        if (it != cur->constEnd())
            return *it;
    }
    const auto fb = m_tables.constFind(kFallback);
    if (fb != m_tables.constEnd()) {
        const auto it = fb->constFind(key);
        if (it != fb->constEnd())
            return *it;
    }
    // With the language "en" and the key missing from both tables, the key comes back as it is, so
    // a missing translation shows the key text.
    return key;
}

QString LocaleState::fill(QString text, const QVariantMap &params)
{
    // Without parameters or without any "@", the text returns untouched.
    if (params.isEmpty() || !text.contains(QLatin1Char('@')))
        return text;
    // Longest names first, so "@free" never takes the start of "@freeMemory"; one pass, so a
    // value that itself holds "@name" is never replaced again.
    QStringList names = params.keys();
    // An empty name would match at every "@", so it is removed before the search.
    names.removeAll(QString());
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('@')) {
            const QStringView rest = QStringView(text).mid(i + 1);
            auto hit = std::find_if(names.cbegin(), names.cend(), [&](const QString &n) { return rest.startsWith(n); });
            if (hit != names.cend()) {
                out += params.value(*hit).toString();
                // The "@" and the whole name are skipped; an "@" that matches no name falls
                // through and is copied as it is.
                i += 1 + hit->size();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString LocaleState::tr(const QString &key, const QVariantMap &params)
{
    return fill(instance()->lookup(key), params);
}

QString LocaleState::trParams(const QString &key, const QVariantMap &params) const
{
    return fill(lookup(key), params);
}

QString LocaleState::roomName(const QString &name) const
{
    static const QStringList presets{QStringLiteral("客厅"), QStringLiteral("主卧"), QStringLiteral("次卧"),
                                     QStringLiteral("餐厅"), QStringLiteral("厨房"), QStringLiteral("卫生间")};
    // Only the preset names are looked up; any other name is returned unchanged even when it is a
    // key in the table.
    return presets.contains(name) ? lookup(name) : name;
}

QString LocaleState::translate(const char *, const char *sourceText, const char *, int) const
{
    // Context, disambiguation and count are ignored: the source text is the key, so qsTr(key)
    // resolves the same way in every file.
    return lookup(QString::fromUtf8(sourceText));
}

// --- interface language ---

bool LocaleState::isSupported(const AppLocale &locale)
{
    return locale.scriptCode.isEmpty() && locale.countryCode.isEmpty()
        && supportedLocales().contains(locale.languageCode);
}

void LocaleState::setCurrentLocale(const AppLocale &locale)
{
    // An unsupported language keeps the locale as given but uses the "zh" table: "fr_FR" leaves
    // currentLocale "fr_FR" and language "zh".
    const QString lang = supportedLocales().contains(locale.languageCode) ? locale.languageCode : kFallback;
    // Nothing is emitted when neither the locale nor the table changes, so repeated calls cause no
    // retranslation.
    if (m_current == locale && m_language == lang)
        return;
    m_current = locale;
    m_language = lang;
    Q_EMIT languageChanged();
}

// --- stored choice ---

QString LocaleState::localeString() const
{
    const QString stored = CacheUtils::instance()->read(kStoreKey).toString();
    // An absent key and an empty string both mean "auto".
    return stored.isEmpty() ? kAuto : stored;
}

AppLocale LocaleState::locale() const
{
    const QString stored = localeString();
    if (stored == kAuto)
        return getAutoLocale();
    return string2Locale(stored);
}

QVariantList LocaleState::localesList() const
{
    auto entry = [](const QString &locale, const QString &title, bool titleIsKey) {
        return QVariantMap{{QStringLiteral("locale"), locale},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("titleIsKey"), titleIsKey}};
    };
    // The "auto" title is a table key that the screen translates; the other titles are shown as
    // written, in their own language.
    return {entry(kAuto, QStringLiteral("自动"), true), entry(QStringLiteral("en"), QStringLiteral("English"), false),
            entry(QStringLiteral("zh"), QStringLiteral("中文（简体）"), false)};
}

// --- locale texts ---

QString LocaleState::canonicalLanguage(const QString &code)
{
    // A code that is not in the table maps to itself.
    return deprecatedSubtags().language.value(code, code);
}

QString LocaleState::canonicalRegion(const QString &code)
{
    return deprecatedSubtags().region.value(code, code);
}

AppLocale LocaleState::localeFormat(const AppLocale &locale)
{
    return AppLocale{canonicalLanguage(locale.languageCode), locale.scriptCode, canonicalRegion(locale.countryCode)};
}

QString LocaleState::locale2String(const AppLocale &locale)
{
    const AppLocale c = localeFormat(locale);
    // The script is never written, so "zh_Hans_CN" becomes "zh_CN".
    if (c.countryCode.isEmpty())
        return c.languageCode;
    return c.languageCode + QLatin1Char('_') + c.countryCode;
}

AppLocale LocaleState::string2Locale(const QString &text)
{
    // "zh_CN" gives the language "zh" and the country "CN"; "zh_Hans_CN" also gives the script
    // "Hans"; "a_b_c_d_e" gives the script "b" and the country "d", and "c" and "e" are dropped.
    if (!text.contains(QLatin1Char('_')))
        return AppLocale{text, {}, {}};
    const QStringList parts = text.split(QLatin1Char('_'));
    AppLocale locale{parts.at(0), {}, {}};
    if (parts.size() == 2) {
        locale.countryCode = parts.at(1);
    } else if (parts.size() == 3) {
        locale.scriptCode = parts.at(1);
        locale.countryCode = parts.at(2);
    } else {
        locale.scriptCode = parts.at(1);
        locale.countryCode = parts.at(3);
    }
    return locale;
}

// --- system locale ---

AppLocale LocaleState::fromQLocale(const QLocale &locale)
{
    AppLocale out;
    out.languageCode = QLocale::languageToCode(locale.language());
    // A system locale without a territory leaves the country empty instead of taking a code for
    // "any territory".
    if (locale.territory() != QLocale::AnyTerritory)
        out.countryCode = QLocale::territoryToCode(locale.territory());
    return out;
}

AppLocale LocaleState::systemLocale() const
{
    // A test source, when set, takes the place of the real system locale.
    return m_systemSource ? m_systemSource() : fromQLocale(QLocale::system());
}

AppLocale LocaleState::getAutoLocale() const
{
    const AppLocale sys = localeFormat(systemLocale());
    // The script is dropped. Since isSupported needs an empty country, this first step passes only
    // when the system locale has no country: "en_US" fails here, then passes as "en", while
    // "fr_FR" falls through to "zh".
    const AppLocale withCountry{sys.languageCode, {}, sys.countryCode};
    if (isSupported(withCountry))
        return withCountry;
    const AppLocale languageOnly{sys.languageCode, {}, {}};
    if (isSupported(languageOnly))
        return languageOnly;
    return AppLocale{kFallback, {}, {}};
}
