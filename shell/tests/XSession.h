#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Last: Xlib defines macros such as None and Bool that other headers use as names.
#include <X11/Xlib.h>

// Ends `process` if it runs: asks it to end, and kills it after 5 s.
void StopProcess(QProcess& process);

// Polls `condition` every 100 ms for up to 20 seconds.
bool WaitUntil(const std::function<bool()>& condition);

// A virtual X server of its own, a client connection to it and, when asked for, a window manager.
// Both processes end with the session. Start and StartWindowManager fail or skip the running test
// through GoogleTest; call them under ASSERT_NO_FATAL_FAILURE and check IsSkipped().
class TXSession {
public:
    TXSession() = default;
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    // Starts Xvfb on a free display with one screen of 1280 × 1024 and connects to it.
    void Start();
    // Starts a window manager that draws frames and waits until it manages the screen.
    void StartWindowManager();

    // The caller's environment with this server's DISPLAY and the xcb platform.
    QProcessEnvironment Environment;

    Atom Intern(const char* name);
    // The first `count` items of a property of 32-bit format, or none when it is not set.
    std::vector<unsigned long> Property(Window window, Atom name, Atom type, long count);
    // A text property of `window`, as its bytes.
    std::string TextProperty(Window window, const char* name);
    // The colour of one pixel of `window`, as 0xRRGGBB.
    unsigned long Pixel(Window window, int x, int y);
    // The window's outer rectangle on the screen: its client area and the frame drawn around it.
    QRect OuterGeometry(Window window);

    // The first viewable window that `matches` among the top-level windows and their children,
    // within 20 seconds.
    std::optional<Window> WaitForWindow(const std::function<bool(Window)>& matches);
    std::optional<Window> WaitForWindow(const char* title);
    // The error box: the window whose type is a dialog.
    std::optional<Window> WaitForBox();

    // Asks the window to close as a window manager's close button does.
    void Close(Window window);

private:
    std::optional<Window> FindWindow(Window parent, const std::function<bool(Window)>& matches, int depth);

    QProcess Server;
    QProcess WindowManager;
    Display* Connection = nullptr;
};
