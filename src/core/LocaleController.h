#pragma once

#include "core/CommonController.h"
#include "core/LocaleState.h"
#include "core/RegisteredSingleton.h"

#include <QTimer>

// The language choice: applies the stored choice at start, stores a new choice and follows the
// operating system's locale while the choice is "auto".
class LocaleController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    // QML reads the registered instance by the class name.
    QML_SINGLETON
    Q_PROPERTY(QString localeString READ localeString NOTIFY localeStringChanged)
public:
    static LocaleController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<LocaleController>(); }
    // Not default-constructible: QML would make its own instance of a default-constructible
    // singleton type instead of asking create() for the registered one.
    explicit LocaleController(LocaleState *state, QObject *parent = nullptr);
    ~LocaleController() override;

    LocaleState *state() const { return m_state; }
    QString localeString() const { return m_state->localeString(); }

    // Installs the table as translator, applies the stored choice, then takes the system's
    // locale as first report.
    void onInit() override;

    // Sets the interface language to the stored choice.
    Q_INVOKABLE void syncLocale();
    // Stores the choice ("auto", "en", "zh", …) under "app_locale" and applies it at once.
    Q_INVOKABLE void changeLocale(const QString &locale) { changeLocale(LocaleState::string2Locale(locale)); }
    void changeLocale(const AppLocale &locale);
    // The operating system reported its locale: with the choice "auto" and a locale other than the
    // interface's, the interface follows after a short delay (several reports in a row make one
    // change).
    Q_INVOKABLE void systemLocale(const QString &locale) { systemLocale(LocaleState::string2Locale(locale)); }
    void systemLocale(const AppLocale &locale);

    static constexpr int systemDelayMs = 200;
    bool systemChangePending() const { return m_systemTimer.isActive(); }

Q_SIGNALS:
    void localeStringChanged();

protected:
    // The desktop systems report a locale change as QEvent::LocaleChange to the application.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LocaleState *m_state;
    QTimer m_systemTimer;
};
