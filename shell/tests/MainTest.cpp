#include "shell/tests/TestApplication.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Last: Xlib defines macros such as None and Bool that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The built program on a virtual X server of its own.
class Program : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        // Xvfb picks a free display and writes its number to the given descriptor.
        Server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(Server.waitForStarted(10000));
        ASSERT_TRUE(Server.waitForReadyRead(20000)) << "Xvfb wrote no display number";
        const QString name = ":" + QString::fromLatin1(Server.readLine()).trimmed();
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("DISPLAY", name);
        Environment.insert("QT_QPA_PLATFORM", "xcb");
        Connection = XOpenDisplay(name.toLatin1().constData());
        ASSERT_NE(Connection, nullptr);
    }

    void TearDown() override
    {
        if (Connection != nullptr)
            XCloseDisplay(Connection);
        for (QProcess* process : {&Calculator, &WindowManager, &Server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
            }
        }
    }

    // Starts a window manager that draws frames and waits until it manages the screen.
    void StartWindowManager()
    {
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            GTEST_SKIP() << "openbox is not installed";
        WindowManager.setProcessEnvironment(Environment);
        WindowManager.start("openbox", {});
        ASSERT_TRUE(WindowManager.waitForStarted(10000));
        const Atom check = XInternAtom(Connection, "_NET_SUPPORTING_WM_CHECK", False);
        ASSERT_TRUE(WaitUntil([&] { return !Property(DefaultRootWindow(Connection), check, XA_WINDOW, 1).empty(); }));
    }

    void StartCalculator()
    {
        Calculator.setProcessEnvironment(Environment);
        Calculator.start(CALCULATOR_PROGRAM, {});
        ASSERT_TRUE(Calculator.waitForStarted(10000));
    }

    // Polls `condition` every 100 ms for up to 20 seconds.
    template <typename Condition>
    static bool WaitUntil(Condition condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > 20000)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    // The first `count` items of a property of 32-bit format, or none when it is not set.
    std::vector<unsigned long> Property(Window window, Atom name, Atom type, long count)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(Connection, window, name, 0, count, False, type, &actualType, &format, &items, &after, &data)
                == Success
            && format == 32) {
            const auto* words = reinterpret_cast<const unsigned long*>(data);
            values.assign(words, words + items);
        }
        if (data != nullptr)
            XFree(data);
        return values;
    }

    // The viewable window named `title` among the top-level windows and their children (a
    // window manager puts each client window into a frame of its own).
    std::optional<Window> FindWindow(Window parent, const char* title, int depth)
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(Connection, parent, &root, &parentOfParent, &children, &count) == 0)
            return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            char* name = nullptr;
            if (XGetWindowAttributes(Connection, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (XFetchName(Connection, children[i], &name) != 0) {
                if (std::string(name) == title)
                    found = children[i];
                XFree(name);
            }
            if (!found && depth > 0)
                found = FindWindow(children[i], title, depth - 1);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    std::optional<Window> WaitForWindow(const char* title)
    {
        std::optional<Window> window;
        WaitUntil([&] { return (window = FindWindow(DefaultRootWindow(Connection), title, 2)).has_value(); });
        return window;
    }

    // The window's outer rectangle on the screen: its client area and the frame drawn around it.
    QRect OuterGeometry(Window window)
    {
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0, y = 0;
        XGetWindowAttributes(Connection, window, &attributes);
        XTranslateCoordinates(Connection, window, DefaultRootWindow(Connection), 0, 0, &x, &y, &child);
        const Atom extents = XInternAtom(Connection, "_NET_FRAME_EXTENTS", False);
        std::vector<unsigned long> frame = Property(window, extents, XA_CARDINAL, 4);
        frame.resize(4, 0);  // left, right, top, bottom
        const auto left = static_cast<int>(frame[0]), right = static_cast<int>(frame[1]);
        const auto top = static_cast<int>(frame[2]), bottom = static_cast<int>(frame[3]);
        return QRect(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
    }

    // Asks the window to close as a window manager's close button does.
    void Close(Window window)
    {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(Connection, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(XInternAtom(Connection, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(Connection, window, False, NoEventMask, &message);
        XFlush(Connection);
    }

    QProcessEnvironment Environment;
    QProcess Server;
    QProcess WindowManager;
    QProcess Calculator;
    Display* Connection = nullptr;
};

const QRect DesignedOuterGeometry(244, 205, 699, 483);

TEST_F(Program, MapsWindowAndExitsWithZeroWhenClosed)
{
    StartCalculator();
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();

    // No window manager, no frame: the client area has the whole outer size.
    EXPECT_EQ(OuterGeometry(*window), DesignedOuterGeometry);
    const Atom icon = XInternAtom(Connection, "_NET_WM_ICON", False);
    EXPECT_EQ(Property(*window, icon, XA_CARDINAL, 2), (std::vector<unsigned long>{32, 32}));

    Close(*window);
    ASSERT_TRUE(Calculator.waitForFinished(10000));
    EXPECT_EQ(Calculator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Calculator.exitCode(), 0);
}

TEST_F(Program, OuterSizeIncludesWindowManagersFrame)
{
    StartWindowManager();
    StartCalculator();
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();
    // The frame is known, and the client area shrunk to fit it, only after the window is mapped.
    WaitUntil([&] { return OuterGeometry(*window) == DesignedOuterGeometry; });
    EXPECT_EQ(OuterGeometry(*window), DesignedOuterGeometry);
    const Atom extents = XInternAtom(Connection, "_NET_FRAME_EXTENTS", False);
    EXPECT_FALSE(Property(*window, extents, XA_CARDINAL, 4).empty()) << "the window manager drew no frame";
}

}  // namespace
