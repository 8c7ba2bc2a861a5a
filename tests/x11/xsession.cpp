/*
 * Runs a private X server with a window manager and reads or drives windows on it through Xlib.
 * The constructor starts Xvfb, reads its display number from a pipe and opens the display, then
 * starts openbox and waits until it both announces itself and actually manages a probe window.
 * Every other method needs that open display. Queries go through two property readers that return
 * empty on any failure, so callers get empty lists, empty strings, 0 or nullopt rather than
 * errors. Together with the error handler that ignores X errors, this lets a window vanish in the
 * middle of a query.
 */
#include "xsession.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <QDir>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Outer limits for the window manager, far beyond its pace on a busy machine.
constexpr auto windowManagerTimeout = 60s;

// Windows come and go under our feet (a program that has just ended); a
// request on a vanished one fails quietly instead of ending the process.
int ignoreXError(Display *, XErrorEvent *)
{
    // Replaces Xlib's default handler, which ends the process on any error, so a request on a gone
    // window only fails.
    return 0;
}

// The condition is always tested at least once and is tested before the deadline, so one already
// true returns at once even with a zero timeout.
template<typename Condition> bool waitUntil(std::chrono::milliseconds timeout, Condition condition)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

Atom atom(Display *display, const char *name)
{
    // With only_if_exists False the atom is made if the server does not know it yet.
    return XInternAtom(display, name, False);
}

// A property as a list of 32-bit items (which Xlib hands over as longs).
std::vector<unsigned long> longProperty(
    Display *display, Window window, const char *name, Atom type = AnyPropertyType)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    // The length is counted in 32-bit units, so at most 1024 items are read and any further ones
    // are dropped.
    if (XGetWindowProperty(display, window, atom(display, name), 0, 1024, False, type, &actualType,
            &format, &count, &remaining, &data)
            == Success
        && data) {
        // Properties of 8- or 16-bit format give an empty list, the same as a missing property.
        if (format == 32) {
            // Xlib hands format-32 data back as an array of long, so on a 64-bit system each item
            // fills 8 bytes, which this cast matches.
            const auto *items = reinterpret_cast<const unsigned long *>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

std::string textProperty(Display *display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::string text;
    // 4096 32-bit units, so up to 16384 bytes of text.
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
            &count, &remaining, &data)
            == Success
        && data) {
        // For format 8, count is the byte count, so the text is copied exactly without relying on
        // a terminator.
        if (format == 8)
            text.assign(reinterpret_cast<const char *>(data), count);
        XFree(data);
    }
    return text;
}

bool contains(const std::vector<unsigned long> &list, unsigned long value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

XSession::XSession()
{
    // An unset or empty variable both count; the folder is kept for the session's lifetime and
    // handed to children by environment().
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        m_runtimeDir.emplace(QDir::tempPath() + QStringLiteral("/kalvorin-runtime-XXXXXX"));
        if (!m_runtimeDir->isValid())
            throw std::runtime_error(
                "cannot make a runtime folder: " + m_runtimeDir->errorString().toStdString());
    }
    // Installed before the server starts, so it covers the very first request.
    XSetErrorHandler(ignoreXError);
    // The window manager needs the display name that startServer sets.
    startServer();
    startWindowManager();
    // Out of the way of every window, so that nothing moves over them by chance.
    warpPointer(0, 0);
}

XSession::~XSession()
{
    // The connection is closed before the child processes are let go.
    if (m_display)
        XCloseDisplay(m_display);
    // Reset in reverse start order: openbox goes before the Xvfb it runs on.
    m_windowManager.reset();
    m_server.reset();
}

void XSession::startServer()
{
    // The pipe carries the display number from Xvfb's -displayfd.
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("cannot make a pipe");
    const int readEnd = fds[0], writeEnd = fds[1];
    // The server picks a free display itself and writes its number to us
    // once it accepts connections.
    try {
        m_server = std::make_unique<ChildProcess>("Xvfb",
            std::vector<std::string> { "-displayfd", std::to_string(writeEnd), "-screen", "0",
                "1280x1024x24", "-nolisten", "tcp", "-noreset" },
            std::vector<std::string> {}, std::vector<int> { writeEnd }, true);
    } catch (...) {
        // Both ends are closed so that a failed start leaks no descriptors, then the error goes
        // on.
        close(readEnd);
        close(writeEnd);
        throw;
    }
    // With its own write end closed, the parent reads end of file if Xvfb exits without writing,
    // instead of waiting out the deadline.
    close(writeEnd);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The number may arrive in pieces; a trailing newline ends it, so "99\n" becomes display
    // ":99".
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready { readEnd, POLLIN, 0 };
        char buffer[16];
        ssize_t got = 0;
        // A passed deadline, a poll timeout or error, or a read returning end of file or error all
        // count as a failed start.
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0
            || (got = read(readEnd, buffer, sizeof buffer)) <= 0) {
            close(readEnd);
            throw std::runtime_error("Xvfb did not start");
        }
        number.append(buffer, std::size_t(got));
    }
    close(readEnd);
    number.pop_back();
    m_displayName = ":" + number;
    m_display = XOpenDisplay(m_displayName.c_str());
    if (!m_display)
        throw std::runtime_error("cannot open display " + m_displayName);
}

void XSession::startWindowManager()
{
    // The start time measures openbox's pace, used below for the retry interval.
    const auto start = Clock::now();
    m_windowManager = std::make_unique<ChildProcess>("openbox",
        std::vector<std::string> { "--sm-disable" }, environment(), std::vector<int> {}, true);
    // The loop stops early if openbox exits; the second running check tells that exit apart from
    // readiness.
    if (!waitUntil(windowManagerTimeout,
            [this] { return windowManagerReady() || !m_windowManager->running(); })
        || !m_windowManager->running())
        throw std::runtime_error("openbox did not take over " + m_displayName);
    // openbox announces itself a moment before it surely manages new windows:
    // a window mapped in that moment stays unmapped for good. It is ready once
    // a window of our own is on screen in its care; the time it took to start
    // tells how long to wait before mapping a lost window again.
    const auto pace = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // A 64x64 window of the test's own at the origin, used only to see openbox manage something.
    const Window probe
        = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 64, 64, 0, 0, 0);
    XStoreName(m_display, probe, "probe");
    XMapWindow(m_display, probe);
    XSync(m_display, False);
    const auto deadline = Clock::now() + windowManagerTimeout;
    // The first wait is twice the start time with a floor of 200ms: a 300ms start gives 600ms, a
    // 50ms start gives 200ms. Each retry doubles it up to 5s, so 600, 1200, 2400, 4800, 5000.
    auto again = std::max<std::chrono::milliseconds>(200ms, 2 * pace);
    bool managed = false;
    // The deadline is checked only after a wait, so the last wait may run past it.
    while (!(managed = waitUntil(again, [&] { return isManaged(probe); }))
        && Clock::now() < deadline) {
        // Unmapping and mapping again gives openbox a fresh map request for a window it missed.
        XUnmapWindow(m_display, probe);
        XMapWindow(m_display, probe);
        XSync(m_display, False);
        again = std::min<std::chrono::milliseconds>(2 * again, 5s);
    }
    XDestroyWindow(m_display, probe);
    XSync(m_display, False);
    if (!managed)
        throw std::runtime_error("openbox did not manage a window on " + m_displayName);
    // Waits until the probe has left the client list, so later lookups there never meet it; the
    // result is not checked.
    waitUntil(windowManagerTimeout, [&] { return !contains(clientList(), probe); });
}

bool XSession::windowManagerReady() const
{
    // The root names a check window, and that window must carry the same property naming itself;
    // the root property alone does not count.
    const auto check = longProperty(
        m_display, DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty())
        return false;
    const auto self = longProperty(m_display, check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !self.empty() && self.front() == check.front();
}

std::vector<unsigned long> XSession::clientList() const
{
    return longProperty(m_display, DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW);
}

bool XSession::isManaged(WindowId window) const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
        return false;
    // Only parent and root are needed; the child list is freed at once.
    if (children)
        XFree(children);
    XWindowAttributes attributes {};
    // A parent other than the root means openbox has put the window in a frame; being listed
    // counts as well, and either way the window must be viewable.
    return (parent != root || contains(clientList(), window))
        && XGetWindowAttributes(m_display, window, &attributes)
        && attributes.map_state == IsViewable;
}

std::vector<std::string> XSession::environment() const
{
    // An empty WAYLAND_DISPLAY and an x11 session type sit alongside the xcb platform, so Qt in
    // the child is pointed at this X display.
    std::vector<std::string> environment { "DISPLAY=" + m_displayName, "QT_QPA_PLATFORM=xcb",
        "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=x11" };
    if (m_runtimeDir)
        environment.push_back("XDG_RUNTIME_DIR=" + m_runtimeDir->path().toStdString());
    return environment;
}

QSize XSession::screenSize() const
{
    // The default screen, 1280x1024 as Xvfb was started.
    return { DisplayWidth(m_display, DefaultScreen(m_display)),
        DisplayHeight(m_display, DefaultScreen(m_display)) };
}

std::unique_ptr<ChildProcess> XSession::launch(
    const std::string &program, const std::vector<std::string> &arguments) const
{
    return std::make_unique<ChildProcess>(program, arguments, environment());
}

int XSession::xdotool(const std::vector<std::string> &arguments) const
{
    return ChildProcess::run("xdotool", arguments, environment());
}

XSession::WindowId XSession::waitForClientWindow(pid_t pid, std::chrono::milliseconds timeout) const
{
    WindowId found = 0;
    // Scans the managed client list, not the root's children, and takes the first window whose
    // _NET_WM_PID is pid; on timeout found stays 0, so the result of waitUntil is not needed.
    waitUntil(timeout, [&] {
        for (unsigned long client : clientList()) {
            if (windowPid(client) == pid) {
                found = client;
                return true;
            }
        }
        return false;
    });
    return found;
}

XSession::WindowId XSession::unmanagedWindow(pid_t pid) const
{
    const auto clients = clientList();
    // A window the root holds directly but openbox does not list has not been taken on, or its map
    // was lost.
    for (const WindowId window : rootWindowsOf(pid)) {
        if (!contains(clients, window))
            return window;
    }
    return 0;
}

std::vector<XSession::WindowId> XSession::rootWindowsOf(pid_t pid) const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<WindowId> windows;
    // Only direct children of the root: a window openbox has reparented sits inside its frame and
    // is not found here.
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return windows;
    for (unsigned i = 0; i < count; ++i) {
        if (windowPid(children[i]) == pid)
            windows.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return windows;
}

pid_t XSession::windowPid(WindowId window) const
{
    const auto owner = longProperty(m_display, window, "_NET_WM_PID", XA_CARDINAL);
    // 0 when the window has no _NET_WM_PID.
    return owner.empty() ? 0 : pid_t(owner.front());
}

XSession::WindowId XSession::activeWindow() const
{
    const auto active
        = longProperty(m_display, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active.front();
}

bool XSession::waitForActive(WindowId window, std::chrono::milliseconds timeout) const
{
    return waitUntil(timeout, [&] { return activeWindow() == window; });
}

QRect XSession::clientRect(WindowId window) const
{
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // XGetGeometry gives x and y relative to the parent, which for a managed window is its frame,
    // so the translation below is needed.
    if (!XGetGeometry(m_display, window, &root, &x, &y, &width, &height, &border, &depth))
        return {};
    // Overwrites x and y with the window's top-left in root coordinates.
    if (!XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, int(width), int(height));
}

std::vector<long> XSession::frameExtents(WindowId window) const
{
    std::vector<long> extents;
    // Turned signed so that callers can negate the extents.
    for (unsigned long value : longProperty(m_display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL))
        extents.push_back(long(value));
    return extents;
}

std::string XSession::title(WindowId window) const
{
    return textProperty(
        m_display, window, atom(m_display, "_NET_WM_NAME"), atom(m_display, "UTF8_STRING"));
}

std::string XSession::wmName(WindowId window) const
{
    return textProperty(m_display, window, XA_WM_NAME, AnyPropertyType);
}

std::optional<XSession::SizeHints> XSession::normalHints(WindowId window) const
{
    XSizeHints hints {};
    long supplied = 0;
    // Fails when the window has no WM_NORMAL_HINTS; only the flags and the minimum and maximum
    // sizes are kept.
    if (!XGetWMNormalHints(m_display, window, &hints, &supplied))
        return std::nullopt;
    return SizeHints { hints.flags, hints.min_width, hints.min_height, hints.max_width,
        hints.max_height };
}

std::optional<XSession::MotifHints> XSession::motifHints(WindowId window) const
{
    const auto values = longProperty(m_display, window, "_MOTIF_WM_HINTS");
    // Items are flags, functions and decorations in that order; fewer than three gives nullopt.
    if (values.size() < 3)
        return std::nullopt;
    return MotifHints { values[0], values[1], values[2] };
}

QImage XSession::grab(const QRect &rect) const
{
    // Clipped to the screen; a rect wholly off screen gives a null image.
    const QRect area = rect & QRect(QPoint(0, 0), screenSize());
    if (area.isEmpty())
        return {};
    XImage *image = XGetImage(m_display, DefaultRootWindow(m_display), area.x(), area.y(),
        unsigned(area.width()), unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    // When the server's pixel layout already matches RGB32, rows are copied directly; otherwise
    // each pixel goes through XGetPixel.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000
        && image->green_mask == 0xFF00 && image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < area.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (plain) {
            const auto *source
                = reinterpret_cast<const quint32 *>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < area.width(); ++x)
                line[x] = 0xFF000000u | (source[x] & 0xFFFFFFu);
        } else {
            for (int x = 0; x < area.width(); ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                line[x] = qRgb(int((pixel & image->red_mask) >> 16),
                    int((pixel & image->green_mask) >> 8), int(pixel & image->blue_mask));
            }
        }
    }
    XDestroyImage(image);
    return result;
}

QImage XSession::grabClient(WindowId window, int width, int height) const
{
    const QRect client = clientRect(window);
    if (client.isEmpty())
        return {};
    // Clipped to the client area: asking for 500x400 of a 402x303 client grabs 402x303.
    return grab(QRect(client.topLeft(), QSize(width, height)) & client);
}

void XSession::requestClose(WindowId window) const
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(m_display, "_NET_CLOSE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or task bar: the user's own request
    // Sent to the root with the substructure masks so that the window manager, which selects those
    // events on the root, receives the request; XFlush sends it without a round trip.
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
        SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

void XSession::warpPointer(int x, int y) const
{
    // Moves to absolute root coordinates; XSync waits until the server has handled the move.
    XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
    XSync(m_display, False);
}

void XSession::fakeMotion(int x, int y) const
{
    // Screen -1 means the screen the pointer is on.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

void XSession::setKeyRepeat(
    std::chrono::milliseconds delay, std::chrono::milliseconds interval) const
{
    // Repeat is switched on for the whole server before the rate is set; delay and interval are in
    // milliseconds.
    XAutoRepeatOn(m_display);
    XkbSetAutoRepeatRate(
        m_display, XkbUseCoreKbd, unsigned(delay.count()), unsigned(interval.count()));
    XSync(m_display, False);
}

pid_t XSession::windowManagerPid() const
{
    // m_windowManager is set by the constructor, which throws rather than leaving it empty.
    return m_windowManager->pid();
}

XSession::WindowId XSession::topLevelWindowOf(pid_t pid) const
{
    const auto windows = rootWindowsOf(pid);
    // XQueryTree lists children bottom to top, so this is the lowest such window in stacking
    // order.
    return windows.empty() ? 0 : windows.front();
}
