#pragma once

#include "childprocess.h"

#include <QImage>
#include <QRect>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

// An X server with a window manager for driving a program from outside, as a
// person would: a private Xvfb with openbox, started here and stopped by the
// destructor. Xlib stays inside the .cpp, away from the Qt and test headers.
// Where XDG_RUNTIME_DIR is unset, the programs started here share a private
// runtime folder of the session's, so that Qt has nothing to warn about.
class XSession
{
public:
    using WindowId = unsigned long;

    struct SizeHints
    {
        long flags = 0;
        int minWidth = 0, minHeight = 0;
        int maxWidth = 0, maxHeight = 0;
    };

    struct MotifHints
    {
        unsigned long flags = 0, functions = 0, decorations = 0;
    };

    // Returns once the window manager has managed a probe window of ours, so
    // that it surely manages the windows of programs started after.
    // Throws std::runtime_error when the server or the window manager does not
    // come up within a generous time.
    XSession();
    ~XSession();

    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    std::string displayName() const { return m_displayName; }
    QSize screenSize() const;
    // What a program on this display gets in its environment ("NAME=value").
    std::vector<std::string> environment() const;

    // Starts a program on this display (with the xcb platform, whatever the
    // caller's environment says).
    std::unique_ptr<ChildProcess> launch(
        const std::string &program, const std::vector<std::string> &arguments = {}) const;

    // Runs xdotool on this display and returns its exit status.
    int xdotool(const std::vector<std::string> &arguments) const;

    // The managed top-level window of process pid, once the window manager
    // lists it; 0 after timeout.
    WindowId waitForClientWindow(pid_t pid, std::chrono::milliseconds timeout) const;
    // A top-level window of process pid that the window manager does not list:
    // one whose map was lost, or not yet handled; 0 if there is none.
    WindowId unmanagedWindow(pid_t pid) const;
    WindowId activeWindow() const;
    bool waitForActive(WindowId window, std::chrono::milliseconds timeout) const;

    // The window's client area in root coordinates; empty if it is gone.
    QRect clientRect(WindowId window) const;
    // _NET_FRAME_EXTENTS: left, right, top, bottom; empty if not set.
    std::vector<long> frameExtents(WindowId window) const;
    std::string title(WindowId window) const; // _NET_WM_NAME (UTF-8)
    std::string wmName(WindowId window) const; // WM_NAME
    std::optional<SizeHints> normalHints(WindowId window) const;
    std::optional<MotifHints> motifHints(WindowId window) const;

    // What the screen shows in rect (root coordinates), as RGB32.
    QImage grab(const QRect &rect) const;
    // The top-left width x height of the window's client area as on screen.
    QImage grabClient(WindowId window, int width, int height) const;

    // The window manager's close request, as a task bar or wmctrl -c sends it.
    void requestClose(WindowId window) const;
    void warpPointer(int x, int y) const;

    // The pointer moved to x, y as a device moves it (XTest), and a round
    // trip, so that the server has sent the motion before the next one.
    void fakeMotion(int x, int y) const;
    // A held key repeats after delay, every interval.
    void setKeyRepeat(std::chrono::milliseconds delay, std::chrono::milliseconds interval) const;
    // The window manager's process, to stop and continue it.
    pid_t windowManagerPid() const;
    // A window of process pid among the root's own children, as a window is
    // until the window manager takes it on; 0 if none.
    WindowId topLevelWindowOf(pid_t pid) const;

private:
    void startServer();
    void startWindowManager();
    bool windowManagerReady() const;
    std::vector<unsigned long> clientList() const;
    // Reparented or listed by the window manager, and on screen.
    bool isManaged(WindowId window) const;
    pid_t windowPid(WindowId window) const;
    std::vector<WindowId> rootWindowsOf(pid_t pid) const;

    std::optional<QTemporaryDir> m_runtimeDir;
    _XDisplay *m_display = nullptr;
    std::string m_displayName;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_windowManager;
};
