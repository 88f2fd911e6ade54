#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QSystemTrayIcon;
class QMenu;

// The tray icon and its menu on desktop systems; quietly absent where the desktop has no tray.
// The menu's labels are fixed texts; a choice is reported by its key.
class TrayMenu : public QObject
{
    Q_OBJECT
public:
    explicit TrayMenu(QObject *parent = nullptr);
    ~TrayMenu() override;

    // The icon file for this system, empty when it is none of Windows, macOS and Linux.
    static QString iconPath();
    // The menu as (key, label) rows in order; a separator has an empty key and label.
    static QList<QPair<QString, QString>> items();

    bool install();
    bool isShown() const;
    // Pops the menu up at the pointer (a primary click on macOS does that).
    void popUpMenu();

Q_SIGNALS:
    void menuItemClicked(const QString &key);
    void iconActivated();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};
