/*
 * Serves the application's translations. The constructor loads the "en" and "zh" tables from
 * resource JSON files, lookup() finds a key's text through a chain of fallbacks, and fill() puts
 * parameter values into "@name" placeholders. The object is also a QTranslator, and translate()
 * answers Qt's own lookups through lookup().
 */
#include "LocaleState.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
QHash<QString, QString> loadTable(const QString &language)
{
    QHash<QString, QString> table;
    // A missing or unreadable resource file gives an empty table, so every key of that language
    // falls through to the next step of lookup().
    QFile f(QStringLiteral(":/Vandu/assets/i18n/%1.json").arg(language));
    if (!f.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}
} // namespace

LocaleState *LocaleState::instance()
{
    // Created on the first call and kept for the life of the process.
    static LocaleState *state = new LocaleState;
    return state;
}

LocaleState::LocaleState()
{
    for (const QString &lang : {QStringLiteral("en"), QStringLiteral("zh")})
        m_tables.insert(lang, loadTable(lang));
}

void LocaleState::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
}

QString LocaleState::lookupIn(const QString &language, const QString &key) const
{
    return m_tables.value(language).value(key);
}

QString LocaleState::lookup(const QString &key) const
{
    // For a language such as "en_US", this tries "en_US", then "en", then "zh", and finally
    // returns the key itself; a language with no '_' is simply tried twice.
    const QString lang = m_language.section(QLatin1Char('_'), 0, 0);
    QString text = lookupIn(m_language, key);
    if (text.isNull())
        text = lookupIn(lang, key);
    if (text.isNull())
        text = lookupIn(QStringLiteral("zh"), key);
    if (text.isNull())
        text = key;
    return text;
}

QString LocaleState::fill(QString text, const QVariantMap &params)
{
    // Each key is matched with an '@' in front, so {"sec": 5} turns "wait @sec s" into "wait 5 s";
    // placeholders with no matching key stay as they are.
    for (auto it = params.begin(); it != params.end(); ++it)
        text.replace(QLatin1Char('@') + it.key(), it.value().toString());
    return text;
}

QString LocaleState::tr(const QString &key, const QVariantMap &params)
{
    return fill(instance()->lookup(key), params);
}

// Context, disambiguation and plural count are ignored; the source text itself is the key.
QString LocaleState::translate(const char *, const char *sourceText, const char *, int) const
{
    return lookup(QString::fromUtf8(sourceText));
}
