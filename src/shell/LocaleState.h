#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <QVariantMap>

// The translation table: one JSON file per language in the resources, loaded once. Lookup order:
// the current language, then "zh", then the key itself. QML screens write qsTr(key): the table is
// installed as the application's translator, and a language change retranslates every binding.
class LocaleState : public QTranslator
{
    Q_OBJECT
public:
    static LocaleState *instance();

    // The text of a key in the current language, with "@name" placeholders replaced.
    static QString tr(const QString &key, const QVariantMap &params = {});
    static QString fill(QString text, const QVariantMap &params);

    QString language() const { return m_language; }
    void setLanguage(const QString &language);

    QString lookup(const QString &key) const;
    QString lookupIn(const QString &language, const QString &key) const;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

Q_SIGNALS:
    void languageChanged();

private:
    LocaleState();
    QHash<QString, QHash<QString, QString>> m_tables;
    QString m_language = QStringLiteral("zh");
};
