#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The theme: the mode (system, light, dark), the palette pairs (index 0 dark, index 1 light), the
// accent colour chosen by "ThemeColorsIndex", and the fonts. Screens bind to the colour properties
// of the shown theme; the application frame builds its palette from them.
class ThemeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(QString themeModeCode READ themeModeCode NOTIFY themeModeChanged)
    // What the operating system shows, as far as Qt 6.4 can tell (the palette's window colour).
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY themeChanged)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY themeChanged)
    Q_PROPERTY(int themeColorsIndex READ themeColorsIndex NOTIFY themeChanged)
    // The shown theme as getThemeData() gives it.
    Q_PROPERTY(QVariantMap theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY themeChanged)
    Q_PROPERTY(QColor onPrimaryColor READ onPrimaryColor NOTIFY themeChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY themeChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY themeChanged)
    Q_PROPERTY(QColor subTextColor READ subTextColor NOTIFY themeChanged)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY themeChanged)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY themeChanged)
    Q_PROPERTY(QColor chipColor READ chipColor NOTIFY themeChanged)
    Q_PROPERTY(QColor bottomSheetColor READ bottomSheetColor NOTIFY themeChanged)
    Q_PROPERTY(QColor inputFillColor READ inputFillColor NOTIFY themeChanged)
    Q_PROPERTY(QColor dividerColor READ dividerColor NOTIFY themeChanged)
    Q_PROPERTY(QColor shadeColor READ shadeColor NOTIFY themeChanged)
    Q_PROPERTY(QColor barrierColor READ barrierColor NOTIFY themeChanged)
    Q_PROPERTY(QVariantList themeList READ themeList CONSTANT)
    Q_PROPERTY(QVariantList accentColors READ accentColorList CONSTANT)
    // The digital display font ("digi"); a monospace family when the font file is absent.
    Q_PROPERTY(QString digiFontFamily READ digiFontFamily CONSTANT)
public:
    enum ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    static ThemeState *instance();
    static ThemeState *create(QQmlEngine *, QJSEngine *);

    ThemeMode themeMode() const { return m_mode; }
    void setThemeMode(ThemeMode mode);
    QString themeModeCode() const { return codeOf(m_mode); }
    static QString codeOf(ThemeMode mode);
    // "dark" → Dark, "light" → Light, anything else → System.
    static ThemeMode modeOf(const QString &code);

    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);
    // Reads the operating system's light/dark from the application palette.
    void updateSystemDark();

    bool isDark() const { return themeIndex() == 0; }
    // 0 (dark) or 1 (light): the theme the mode shows.
    int themeIndex() const;

    // The stored "ThemeColorsIndex"; 0 when absent or outside the list.
    int themeColorsIndex() const { return m_colorsIndex; }
    // Re-reads "ThemeColorsIndex" from the store.
    Q_INVOKABLE void reloadColors();

    // The complete theme for index 0 (dark) or 1 (light); any other index gives the light one.
    Q_INVOKABLE QVariantMap getThemeData(int index) const;
    QVariantMap theme() const { return getThemeData(themeIndex()); }

    QColor primaryColor() const;
    QColor onPrimaryColor() const { return QColor(Qt::white); }
    QColor backgroundColor() const { return pair(0); }
    QColor textColor() const { return pair(1); }
    QColor subTextColor() const { return pair(2); }
    QColor iconColor() const { return pair(3); }
    QColor cardColor() const { return pair(4); }
    QColor chipColor() const { return pair(5); }
    QColor bottomSheetColor() const { return pair(6); }
    QColor inputFillColor() const { return pair(7); }
    QColor dividerColor() const { return pair(8); }
    QColor shadeColor() const { return pair(9); }
    QColor barrierColor() const { return QColor(0, 0, 0, 0x8A); }

    static QList<QColor> accentColors();
    QVariantList accentColorList() const;
    // [{mode, code, title, icon}] in the order offered to the user.
    QVariantList themeList() const;

    // Loads the "digi" font from the installed font file once; answers its family.
    static QString loadDigiFont();
    QString digiFontFamily() const { return loadDigiFont(); }
    // Adds the CJK font as a fallback of the application font on Linux, so Chinese texts render.
    static void applyApplicationFont();

Q_SIGNALS:
    void themeModeChanged();
    void systemDarkChanged();
    void themeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemeState();
    QColor pair(int row) const;
    void watchApplication();

    ThemeMode m_mode = System;
    bool m_systemDark = false;
    int m_colorsIndex = 0;
    bool m_watching = false;
};
