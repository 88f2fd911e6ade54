#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

// A locale as the application keeps it: the codes as written, so that a stored text such as
// "iw_IL" or "zh_Hans_CN" survives unchanged until it is canonicalised on purpose.
struct AppLocale
{
    QString languageCode;
    QString scriptCode;
    QString countryCode;

    bool operator==(const AppLocale &other) const = default;
};

// The translation table and the language state. One JSON file per language in the resources
// (":/Vandu/assets/i18n/<lang>.json"), loaded once. Lookup order: the current language, then "zh",
// then the key itself. QML screens write qsTr(key): the table is installed as the application's
// translator, and every engine attached to it is retranslated when the interface language changes.
class LocaleState : public QTranslator
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The table language of the interface ("en" or "zh").
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    // The interface locale as text ("en", "zh", "zh_CN", …).
    Q_PROPERTY(QString currentLocale READ currentLocaleString NOTIFY languageChanged)
    // The stored choice: "auto" when absent or empty.
    Q_PROPERTY(QString localeString READ localeString NOTIFY localeStringChanged)
    // [{locale, title}] in the order offered to the user; "auto" is titled with a key.
    Q_PROPERTY(QVariantList localesList READ localesList CONSTANT)
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT)
public:
    static LocaleState *instance();
    static LocaleState *create(QQmlEngine *engine, QJSEngine *);

    // Installs the table as the application's translator (once).
    void install();
    // Retranslates this engine's qsTr() bindings whenever the interface language changes.
    void attachEngine(QQmlEngine *engine);

    // The text of a key in the current language, with "@name" placeholders replaced.
    static QString tr(const QString &key, const QVariantMap &params = {});
    // Replaces each "@name" of text by its value; longer names first, so "@free" never eats
    // the start of "@freeMemory".
    Q_INVOKABLE static QString fill(QString text, const QVariantMap &params);
    // QML's form of tr(); bind it together with `language` to follow language changes.
    Q_INVOKABLE QString trParams(const QString &key, const QVariantMap &params = {}) const;
    // A room's name as shown: the preset names ("客厅", "主卧", "次卧", "餐厅", "厨房", "卫生间") in the
    // interface language, any other name as the user typed it (a room typed "设置" stays "设置").
    Q_INVOKABLE QString roomName(const QString &name) const;

    // --- the interface language ---
    QString language() const { return m_language; }
    AppLocale currentLocale() const { return m_current; }
    QString currentLocaleString() const { return locale2String(m_current); }
    // Sets the interface locale; its table is the locale's language when supported, else "zh".
    void setCurrentLocale(const AppLocale &locale);
    void setLanguage(const QString &language) { setCurrentLocale(string2Locale(language)); }

    // --- the stored choice ("app_locale") ---
    // "auto" gives getAutoLocale(); any other value string2Locale() of it.
    AppLocale locale() const;
    QString localeString() const;
    // Tells observers that the stored choice was written.
    void storedChoiceChanged() { Q_EMIT localeStringChanged(); }

    // --- locale texts ---
    // Language code, and "_" + country code when there is a country; both canonicalised.
    static QString locale2String(const AppLocale &locale);
    Q_INVOKABLE static QString canonicalString(const QString &text) { return locale2String(string2Locale(text)); }
    static AppLocale localeFormat(const AppLocale &locale);
    // Without "_": the language. With "_": the first part is the language; the country is the
    // second part of two, the third of three, the fourth of four or more.
    static AppLocale string2Locale(const QString &text);
    static QString canonicalLanguage(const QString &code);
    static QString canonicalRegion(const QString &code);

    static QStringList supportedLocales() { return {QStringLiteral("en"), QStringLiteral("zh")}; }
    static bool isSupported(const AppLocale &locale);
    QVariantList localesList() const;

    // --- the operating system's locale ---
    // The system locale, canonicalised, supported as it is, else its language alone, else "zh".
    AppLocale getAutoLocale() const;
    AppLocale systemLocale() const;
    static AppLocale fromQLocale(const QLocale &locale);
    // Tests pretend to run on another system; an empty function restores QLocale::system().
    using SystemLocaleSource = std::function<AppLocale()>;
    void setSystemLocaleSource(SystemLocaleSource source) { m_systemSource = std::move(source); }

    // --- the tables ---
    QString lookup(const QString &key) const;
    QString lookupIn(const QString &language, const QString &key) const;
    bool hasKey(const QString &language, const QString &key) const;
    QStringList keys(const QString &language) const { return m_tables.value(language).keys(); }
    // Loads "<dir>/en.json" and "<dir>/zh.json" in place of the tables (tests use fixture tables;
    // the resource folder restores the application's). Answers false when a file is unreadable
    // or not a JSON object; the tables are then left as they were.
    bool loadTables(const QString &dir);
    static QString defaultTableDir() { return QStringLiteral(":/Vandu/assets/i18n"); }

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

Q_SIGNALS:
    void languageChanged();
    void localeStringChanged();

private:
    LocaleState();
    QHash<QString, QHash<QString, QString>> m_tables;
    AppLocale m_current{QStringLiteral("zh"), {}, {}};
    QString m_language = QStringLiteral("zh");
    SystemLocaleSource m_systemSource;
    QList<QPointer<QQmlEngine>> m_engines;
    bool m_installed = false;
};
