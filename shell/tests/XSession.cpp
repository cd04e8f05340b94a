/*
 * Gives tests a private X display and looks at windows from outside, as a separate Xlib client.
 * Start launches the server and opens the connection that every window call here uses, so it comes
 * first; StartWindowManager depends on it and on the environment it fills. Window searches poll
 * the tree from the root down, since windows of other processes appear in their own time. Property
 * reading underlies the waits for the window manager and the error box, and the frame
 * measurements.
 */
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

// After every other header: it includes Xlib, whose macros (None, Bool) those use as names.
#include "shell/tests/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

void StopProcess(QProcess& process)
{
    // A session that never started its window manager still passes that process here on
    // destruction.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
}

bool WaitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds costs no sleep. Time
    // spent inside the condition counts, but a slow call isn't interrupted.
    while (!condition()) {
        if (clock.elapsed() > 20000)
            return false;
        QThread::msleep(100);
    }
    return true;
}

TXSession::~TXSession()
{
    // The connection closes while the server still runs: Xlib treats a lost server as a fatal I/O
    // error and ends the whole test process. The window manager, also a client, goes before the
    // server too.
    if (Connection != nullptr)
        XCloseDisplay(Connection);
    StopProcess(WindowManager);
    StopProcess(Server);
}

void TXSession::Start()
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    // Xvfb picks a free display and writes its number to the given descriptor. Without -noreset
    // it resets whenever its last client leaves, and a client connecting meanwhile is dropped.
    Server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(Server.waitForStarted(10000));
    ASSERT_TRUE(Server.waitForReadyRead(20000)) << "Xvfb wrote no display number";
    // Descriptor 1 is the server's standard output, which QProcess pipes here: "7" and a newline
    // become ":7".
    const QString name = ":" + QString::fromLatin1(Server.readLine()).trimmed();
    Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("DISPLAY", name);
    Environment.insert("QT_QPA_PLATFORM", "xcb");
    Connection = XOpenDisplay(name.toLatin1().constData());
    ASSERT_NE(Connection, nullptr);
}

void TXSession::StartWindowManager()
{
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    WindowManager.setProcessEnvironment(Environment);
    WindowManager.start("openbox", {});
    ASSERT_TRUE(WindowManager.waitForStarted(10000));
    const Atom check = Intern("_NET_SUPPORTING_WM_CHECK");
    // A window manager that follows EWMH sets this property on the root window, so its presence
    // shows more than a started process does.
    ASSERT_TRUE(WaitUntil([&] { return !Property(DefaultRootWindow(Connection), check, XA_WINDOW, 1).empty(); }));
}

// False makes the server create a missing atom, so a name can be looked up before another client
// has used it.
Atom TXSession::Intern(const char* name) { return XInternAtom(Connection, name, False); }

std::vector<unsigned long> TXSession::Property(Window window, Atom name, Atom type, long count)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(Connection, window, name, 0, count, False, type, &actualType, &format, &items, &after,
                           &data) == Success &&
        format == 32) {
        // Xlib hands over 32-bit items as longs, 8 bytes wide on 64-bit Linux, so reading them as
        // uint32_t would split them. A property of another type yields no items.
        const auto* words = reinterpret_cast<const unsigned long*>(data);
        values.assign(words, words + items);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

std::string TXSession::TextProperty(Window window, const char* name)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so text is cut at 4096 bytes.
    if (XGetWindowProperty(Connection, window, Intern(name), 0, 1024, False, AnyPropertyType, &actualType, &format,
                           &items, &after, &data) == Success &&
        data != nullptr)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data != nullptr)
        XFree(data);
    return text;
}

unsigned long TXSession::Pixel(Window window, int x, int y)
{
    XImage* image = XGetImage(Connection, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives 0, which is also black.
    if (image == nullptr)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

QRect TXSession::OuterGeometry(Window window)
{
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    XGetWindowAttributes(Connection, window, &attributes);
    // The attributes' position is relative to the parent, which may be a frame, so the origin is
    // translated to the root. A 400 × 300 client at (105, 130) with extents 5, 5, 30, 5 gives
    // (100, 100), 410 × 335.
    XTranslateCoordinates(Connection, window, DefaultRootWindow(Connection), 0, 0, &x, &y, &child);
    std::vector<unsigned long> frame = Property(window, Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    frame.resize(4, 0);  // left, right, top, bottom
    const auto left = static_cast<int>(frame[0]), right = static_cast<int>(frame[1]);
    const auto top = static_cast<int>(frame[2]), bottom = static_cast<int>(frame[3]);
    return QRect(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
}

// A window manager puts each client window into a frame of its own, so `depth` levels of
// children are searched too.
std::optional<Window> TXSession::FindWindow(Window parent, const std::function<bool(Window)>& matches, int depth)
{
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(Connection, parent, &root, &parentOfParent, &children, &count) == 0)
        return found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // Nothing below an unmapped window can be viewable, so its whole subtree is skipped.
        if (XGetWindowAttributes(Connection, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (matches(children[i]))
            found = children[i];
        else if (depth > 0)
            found = FindWindow(children[i], matches, depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::optional<Window> TXSession::WaitForWindow(const std::function<bool(Window)>& matches)
{
    std::optional<Window> window;
    // Depth 2 covers three levels below the root. After a timeout the last search has left
    // `window` empty.
    WaitUntil([&] { return (window = FindWindow(DefaultRootWindow(Connection), matches, 2)).has_value(); });
    return window;
}

std::optional<Window> TXSession::WaitForWindow(const char* title)
{
    return WaitForWindow([&](Window window) {
        char* name = nullptr;
        if (XFetchName(Connection, window, &name) == 0)
            return false;
        const bool same = std::string(name) == title;
        XFree(name);
        return same;
    });
}

std::optional<Window> TXSession::WaitForBox()
{
    const Atom type = Intern("_NET_WM_WINDOW_TYPE");
    const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    return WaitForWindow([&](Window window) {
        const std::vector<unsigned long> types = Property(window, type, XA_ATOM, 8);
        // A window may list several types in order of preference; a dialog among the first eight
        // is enough.
        return std::find(types.begin(), types.end(), dialog) != types.end();
    });
}

void TXSession::Close(Window window)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = Intern("WM_PROTOCOLS");
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(Connection, window, False, NoEventMask, &message);
    // No reply is awaited, so without the flush the message could stay in Xlib's output buffer.
    XFlush(Connection);
}
