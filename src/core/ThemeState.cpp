/*
 * Holds the theme state behind one shared instance: the chosen mode, whether the system looks
 * dark, and the accent index read from CacheUtils. It turns these into colours for QML. The
 * effective theme index is 0 for dark and 1 for light, taken from the mode or, in system mode,
 * from the system reading. Setters emit themeChanged only when that index or the accent changes.
 * The system reading is kept current by an event filter on the application, installed by the first
 * instance() call made while a QGuiApplication exists.
 */
#include "core/ThemeState.h"

#include "core/CacheUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

namespace {
// Palette pairs: {dark, light}. Rows: background, text, secondary text, icon, card, chip,
// bottom sheet, input fill, divider, shade.
struct Pair
{
    QRgb dark;
    QRgb light;
};
constexpr Pair kPairs[] = {
    {0xFF16181B, 0xFFF4F5F7}, // background
    {0xFFE8EAED, 0xFF1F2329}, // text
    {0xFF9AA0A6, 0xFF8A9099}, // secondary text
    {0xFFD2D5DA, 0xFF3C4148}, // icon
    {0xFF24272B, 0xFFFFFFFF}, // card
    {0xFF31353A, 0xFFEEF0F3}, // chip
    {0xFF1F2226, 0xFFFFFFFF}, // bottom sheet
    {0xFF2C3035, 0xFFF2F3F5}, // input fill
    {0xFF33373D, 0xFFE5E6EB}, // divider
    {0xFF0F1113, 0xFFD9DCE1}, // shade (unselected tabs, pressed surfaces)
};
// kRows bounds both pair and getThemeData, and getThemeData also indexes kRowNames with it, so the
// two tables must list the same rows in the same order.
constexpr int kRows = int(sizeof(kPairs) / sizeof(kPairs[0]));

const char *const kRowNames[] = {"backgroundColor", "textColor",        "subTextColor",   "iconColor",    "cardColor",
                                 "chipColor",       "bottomSheetColor", "inputFillColor", "dividerColor", "shadeColor"};

// Where the "digi" font (DSEG7 Classic) is found: the Debian package's path, then a fonts folder
// beside the executable for packaged builds.
QStringList digiFontCandidates()
{
    // Tried in this order; loadDigiFont keeps the first one whose font registers.
    return {QStringLiteral("/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf"),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts/DSEG7Classic-Regular.ttf"))};
}
} // namespace

ThemeState *ThemeState::instance()
{
    // Created once and never deleted.
    static ThemeState *state = new ThemeState;
    // Called on every access because the first access may come before a QGuiApplication exists;
    // watchApplication returns at once once watching.
    state->watchApplication();
    return state;
}

ThemeState *ThemeState::create(QQmlEngine *, QJSEngine *)
{
    ThemeState *state = instance();
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

ThemeState::ThemeState()
{
    reloadColors();
}

void ThemeState::watchApplication()
{
    if (m_watching || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    m_watching = true;
    // The filter only observes: events are passed on to the default handler and never consumed.
    QCoreApplication::instance()->installEventFilter(this);
    updateSystemDark();
}

bool ThemeState::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // Only changes sent to the application object itself count, so widgets' own palette changes
    // are ignored.
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange)
        && watched == QCoreApplication::instance())
        updateSystemDark();
    return QObject::eventFilter(watched, event);
}

void ThemeState::updateSystemDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Qt 6.4 has no colour-scheme query: a dark window colour means a dark system theme.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // lightness runs from 0 to 255, so a window colour darker than the midpoint means dark.
    setSystemDark(window.lightness() < 128);
}

void ThemeState::setSystemDark(bool dark)
{
    if (m_systemDark == dark)
        return;
    // In Dark or Light mode a system change emits only systemDarkChanged, because the effective
    // index stays the same.
    const int before = themeIndex();
    m_systemDark = dark;
    Q_EMIT systemDarkChanged();
    if (themeIndex() != before)
        Q_EMIT themeChanged();
}

void ThemeState::setThemeMode(ThemeMode mode)
{
    if (m_mode == mode)
        return;
    const int before = themeIndex();
    m_mode = mode;
    Q_EMIT themeModeChanged();
    if (themeIndex() != before)
        Q_EMIT themeChanged();
}

QString ThemeState::codeOf(ThemeMode mode)
{
    switch (mode) {
    case Light:
        return QStringLiteral("light");
    case Dark:
        return QStringLiteral("dark");
    case System:
        break;
    }
    return QStringLiteral("system");
}

ThemeState::ThemeMode ThemeState::modeOf(const QString &code)
{
    if (code == QLatin1String("dark"))
        return Dark;
    if (code == QLatin1String("light"))
        return Light;
    return System;
}

int ThemeState::themeIndex() const
{
    switch (m_mode) {
    case Dark:
        return 0;
    case Light:
        return 1;
    case System:
        break;
    }
    // Only System mode depends on the system reading.
    return m_systemDark ? 0 : 1;
}

void ThemeState::reloadColors()
{
    bool ok = false;
    int index = CacheUtils::instance()->read(QStringLiteral("ThemeColorsIndex")).toInt(&ok);
    // A missing, non-numeric or out-of-range value falls back to 0; for example, a stored 7 with
    // five accents gives 0.
    if (!ok || index < 0 || index >= accentColors().size())
        index = 0;
    // An unchanged index emits nothing, so calling this on every sync costs no redraw.
    if (m_colorsIndex == index)
        return;
    m_colorsIndex = index;
    Q_EMIT themeChanged();
}

QList<QColor> ThemeState::accentColors()
{
    return {QColor(0xFF17D49D), QColor(0xFFEC6619), QColor(0xFFFFB125), QColor(0xFFFA4444), QColor(0xFF2196F3)};
}

QVariantList ThemeState::accentColorList() const
{
    QVariantList out;
    for (const QColor &c : accentColors())
        out << QVariant::fromValue(c);
    return out;
}

QColor ThemeState::primaryColor() const
{
    // The fallback to the first accent only matters if m_colorsIndex is outside the list.
    return accentColors().value(m_colorsIndex, accentColors().constFirst());
}

QColor ThemeState::pair(int row) const
{
    // A row outside the table gives an invalid QColor.
    if (row < 0 || row >= kRows)
        return {};
    return QColor::fromRgba(isDark() ? kPairs[row].dark : kPairs[row].light);
}

QVariantMap ThemeState::getThemeData(int index) const
{
    // Any index other than 0 gives the light set; for example, 2 packs the light colours with
    // index 1.
    const bool dark = index == 0;
    QVariantMap data;
    data.insert(QStringLiteral("index"), dark ? 0 : 1);
    data.insert(QStringLiteral("brightness"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
    for (int row = 0; row < kRows; ++row)
        data.insert(QString::fromLatin1(kRowNames[row]),
                    QVariant::fromValue(QColor::fromRgba(dark ? kPairs[row].dark : kPairs[row].light)));
    data.insert(QStringLiteral("primaryColor"), QVariant::fromValue(primaryColor()));
    data.insert(QStringLiteral("onPrimaryColor"), QVariant::fromValue(QColor(Qt::white)));
    data.insert(QStringLiteral("barrierColor"), QVariant::fromValue(QColor(0, 0, 0, 0x8A)));
    data.insert(QStringLiteral("fontFamily"), QGuiApplication::font().family());
    data.insert(QStringLiteral("digiFontFamily"), loadDigiFont());
    return data;
}

QVariantList ThemeState::themeList() const
{
    auto entry = [](ThemeMode mode, const QString &title, const QString &subtitle, const QString &icon) {
        return QVariantMap{{QStringLiteral("mode"), int(mode)},
                           {QStringLiteral("code"), codeOf(mode)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle},
                           {QStringLiteral("icon"), icon}};
    };
    return {entry(System, QStringLiteral("自动"), QStringLiteral("theme.auto.subtitle"), QStringLiteral("◐")),
            entry(Light, QStringLiteral("日间模式"), QStringLiteral("日间模式副标题"), QStringLiteral("☀")),
            entry(Dark, QStringLiteral("夜间模式"), QStringLiteral("夜间模式副标题"), QStringLiteral("☾"))};
}

QString ThemeState::loadDigiFont()
{
    static QString family;
    static bool tried = false;
    // tried is set only once a GUI application exists, so a call made earlier does not use up the
    // single attempt.
    if (tried || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return family.isEmpty() ? QStringLiteral("monospace") : family;
    tried = true;
    for (const QString &path : digiFontCandidates()) {
        if (!QFile::exists(path))
            continue;
        // addApplicationFont answers a negative id when the file cannot be loaded, and the next
        // candidate is tried.
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (!families.isEmpty()) {
            family = families.constFirst();
            break;
        }
    }
    // "monospace" when no candidate registered a family.
    return family.isEmpty() ? QStringLiteral("monospace") : family;
}

// On desktop Linux only: adds the CJK family as the last fallback of the application font, if it
// is installed and not listed already.
void ThemeState::applyApplicationFont()
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    if (!QFontDatabase::families().contains(cjk))
        return;
    QFont font = QGuiApplication::font();
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    if (families.contains(cjk))
        return;
    families << cjk;
    font.setFamilies(families);
    QGuiApplication::setFont(font);
#endif
}
