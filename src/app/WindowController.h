#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>
#include <functional>

class TrayMenu;

// The main window and the tray on desktop systems: the tray icon's clicks, the tray menu's items,
// the window's minimise and maximise events and the window's placement on the screen.
//
// The window leaves the taskbar only while a tray icon is shown: without one, a window that is
// not on the taskbar could never be brought back.
class WindowController : public QObject
{
    Q_OBJECT
public:
    // The window's own minimum, shrunk to the screen where the screen is smaller.
    static constexpr QSize minimumSize{414, 700};
    // The title bar height assumed while the window manager has not framed the window yet.
    static constexpr int assumedTitleBar = 40;

    explicit WindowController(QObject *parent = nullptr);
    ~WindowController() override;

    // The window the tray and window events act on; its state changes are followed.
    void attachWindow(QWindow *window);
    QWindow *window() const { return m_window; }
    // The tray whose icon and menu report here; whether its icon is shown decides the taskbar.
    void attachTray(TrayMenu *tray);
    bool trayShown() const;
    // How the tray menu is popped up, and how the application ends after "exit_app".
    void setTrayMenuPopup(std::function<void()> popup) { m_trayPopup = std::move(popup); }
    void setExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }
    bool skipTaskbar() const { return m_skipTaskbar; }

    // Tray and window events (desktop systems only; each does nothing elsewhere).
    void onTrayIconMouseDown();
    void onTrayIconRightMouseDown();
    void onTrayIconRightMouseUp();
    void onTrayMenuItemClick(const QString &key);
    void onWindowMinimize();
    void onWindowMaximize();

    // Where a window of the given size goes on the available screen area: centred, and wholly on
    // the area with its frame (title bar included), shrunk to the area where it is larger. The
    // minimum size is the window's own, shrunk to what fits on the area.
    struct Placement
    {
        QRect geometry;
        QSize minimum;
    };
    static Placement placement(const QSize &size, const QSize &minimum, const QMargins &frame, const QRect &area);
    // Places the attached window on its screen's available area.
    void placeOnScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSkipTaskbar(bool skip);
    void showWindow();

    QPointer<QWindow> m_window;
    QPointer<TrayMenu> m_tray;
    std::function<void()> m_trayPopup;
    std::function<void()> m_exit;
    bool m_skipTaskbar = false;
};
