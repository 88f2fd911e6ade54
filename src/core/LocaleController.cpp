/*
 * Drives the interface language through the shared LocaleState, from the stored choice and from
 * the system's locale. onInit applies the stored choice and then treats the current system locale
 * as a report; later LocaleChange events on the application take the same path. Each report
 * restarts the single-shot timer, so a burst of reports ends in one switch. changeLocale stops a
 * pending switch so that a late system report cannot override the user's choice.
 */
#include "core/LocaleController.h"

#include "core/CacheUtils.h"

#include <QCoreApplication>
#include <QEvent>

LocaleController::LocaleController(LocaleState *state, QObject *parent)
    : CommonController(parent)
    , m_state(state)
{
    m_systemTimer.setSingleShot(true);
    m_systemTimer.setInterval(systemDelayMs);
    // When the delay ends, the auto locale is read afresh from the system instead of from the
    // report that started the timer.
    connect(&m_systemTimer, &QTimer::timeout, this, [this] { m_state->setCurrentLocale(m_state->getAutoLocale()); });
    connect(m_state, &LocaleState::localeStringChanged, this, &LocaleController::localeStringChanged);
}

LocaleController::~LocaleController()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void LocaleController::onInit()
{
    CommonController::onInit();
    m_state->install();
    syncLocale();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    systemLocale(m_state->systemLocale());
}

void LocaleController::syncLocale()
{
    m_state->setCurrentLocale(m_state->locale());
    m_state->storedChoiceChanged();
}

void LocaleController::changeLocale(const AppLocale &locale)
{
    m_systemTimer.stop();
    const QString text = LocaleState::locale2String(locale);
    // The store is the source of the next start: a choice is written before it is applied.
    CacheUtils::instance()->write(QStringLiteral("app_locale"), text);
    m_state->storedChoiceChanged();
    if (text == QLatin1String("auto"))
        m_state->setCurrentLocale(m_state->getAutoLocale());
    else
        m_state->setCurrentLocale(locale);
}

void LocaleController::systemLocale(const AppLocale &locale)
{
    if (m_state->localeString() != QLatin1String("auto"))
        return;
    // The two locales are compared after canonicalisation, so a report that names only a
    // deprecated form of the interface's own locale starts nothing.
    if (LocaleState::localeFormat(locale) == LocaleState::localeFormat(m_state->currentLocale()))
        return;
    m_systemTimer.start();
}

bool LocaleController::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees every object's events: only the application's own
    // locale change counts.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        systemLocale(m_state->systemLocale());
    return CommonController::eventFilter(watched, event);
}
