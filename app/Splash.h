#pragma once
// The start-up splash: a frameless, topmost window without a taskbar entry,
// the size of picture 499, centred on the screen's available area. It lives
// on the main thread; start-up lets waiting events through between its long
// steps, so the splash repaints, takes its click and its timer there.
//
// It closes after 5 seconds (no timer when Ctrl is held as it opens), on a
// click, or when the program stops it (end of start-up, a failed driver
// load, the exit decision, About). Other requests to close it (Alt+F4)
// leave it. A stop by the program brings the main window forward; a stop by
// the splash's own click or timer does not.
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CDIB;
class CDIBPal;
class KeyStateService;

// What the splash asks of its surroundings; tests replace them.
// How long the splash shows before it closes by itself.
constexpr int kSplashTimeoutMs = 5000;

struct SplashEnvironment {
    // Null: the keyboard itself.
    const KeyStateService* keys = nullptr;
    // Null: the application's main window is raised and activated.
    std::function<void()> bringMainWindowForward;
    int timeoutMs = kSplashTimeoutMs;
};
void SetSplashEnvironment(const SplashEnvironment& environment);

// "ArkenvalleMessage" as the splash posts it to its owner: code 15 with the
// splash when it opens, 17 when it closes, 18 with each character typed
// into it.
class SplashOwnerEvent : public QEvent {
public:
    static constexpr int kOpened = 15;
    static constexpr int kClosed = 17;
    static constexpr int kChar = 18;
    SplashOwnerEvent(int code, qint64 data, QWidget* splash)
        : QEvent(EventType()), m_code(code), m_data(data), m_splash(splash)
    {
    }
    int Code() const { return m_code; }
    qint64 Data() const { return m_data; }
    QWidget* Splash() const { return m_splash; }
    static QEvent::Type EventType();

private:
    int m_code;
    qint64 m_data;
    QPointer<QWidget> m_splash;
};

class CSplashWndEx : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerId = 1;

    CSplashWndEx();
    ~CSplashWndEx() override;

    // Loads the picture and its palette, sizes and centres the window;
    // false (nothing shown) when the picture cannot be loaded.
    bool Create(int pictureId);
    // Lets the next close request through.
    void AllowClose() { m_closable = true; }
    // There is no hardware palette to realize: 0 entries; with background
    // the window is repainted.
    unsigned RealizeSplashPalette(bool background);
    // Nonzero while the close timer runs.
    int TimerId() const { return m_timerId; }
    const CDIBPal* Palette() const { return m_palette.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void PostToOwner(int code, qint64 data);

    QPointer<QObject> m_owner;
    bool m_closable = false;
    std::unique_ptr<CDIB> m_dib;
    std::unique_ptr<CDIBPal> m_palette;
    // The picture decoded once, when the window is made, as indexes into its
    // colour table: every repaint draws the exposed part of it.
    QImage m_image;
    int m_timerId = 0;
};

// Shows the splash with that picture, painted before this returns. Does
// nothing while one is shown.
void StartSplash(int pictureId);
// Closes the splash, when there is one, and brings the main window forward.
void StopSplash();
bool IsSplashShown();
// The splash now shown, else null.
CSplashWndEx* GetSplashWindow();
// The closing step of a stop: the pointer is already cleared; the window
// closes now and is deleted later.
void CloseSplashWindow(CSplashWndEx* splash, bool bringMainWindowForward);

// While it lives, the splash reports to owner (SplashOwnerEvent).
class SplashAbout {
public:
    explicit SplashAbout(QObject* owner);
    ~SplashAbout();
    SplashAbout(const SplashAbout&) = delete;
    SplashAbout& operator=(const SplashAbout&) = delete;

private:
    QPointer<QObject> m_previous;
};
