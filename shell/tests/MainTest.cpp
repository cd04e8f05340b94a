#include "shell/tests/TestApplication.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Last: Xlib defines macros such as None and Bool that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The built program on a virtual X server of its own, with no window manager: no frame, so
// the client area has the window's whole outer size.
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

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", name);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        Calculator.setProcessEnvironment(environment);
        Calculator.start(CALCULATOR_PROGRAM, {});
        ASSERT_TRUE(Calculator.waitForStarted(10000));

        Connection = XOpenDisplay(name.toLatin1().constData());
        ASSERT_NE(Connection, nullptr);
    }

    void TearDown() override
    {
        if (Connection != nullptr)
            XCloseDisplay(Connection);
        if (Calculator.state() != QProcess::NotRunning) {
            Calculator.kill();
            Calculator.waitForFinished(5000);
        }
        if (Server.state() != QProcess::NotRunning) {
            Server.terminate();
            Server.waitForFinished(5000);
        }
    }

    // The mapped top-level window named `title`, waited for up to 20 seconds.
    std::optional<Window> WaitForWindow(const char* title)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            XQueryTree(Connection, DefaultRootWindow(Connection), &root, &parent, &children, &count);
            std::optional<Window> found;
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                char* name = nullptr;
                if (XGetWindowAttributes(Connection, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                    && XFetchName(Connection, children[i], &name) != 0) {
                    if (std::string(name) == title)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children != nullptr)
                XFree(children);
            if (found)
                return found;
            QThread::msleep(100);
        }
        return std::nullopt;
    }

    // The width and height of the first image in the window's icon property.
    QSize IconSize(Window window)
    {
        const Atom icon = XInternAtom(Connection, "_NET_WM_ICON", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        QSize size;
        if (XGetWindowProperty(Connection, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && items == 2) {
            const auto* words = reinterpret_cast<const unsigned long*>(data);
            size = QSize(static_cast<int>(words[0]), static_cast<int>(words[1]));
        }
        if (data != nullptr)
            XFree(data);
        return size;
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

    QProcess Server;
    QProcess Calculator;
    Display* Connection = nullptr;
};

TEST_F(Program, MapsWindowAndExitsWithZeroWhenClosed)
{
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();

    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(Connection, *window, &attributes), 0);
    EXPECT_EQ(QRect(attributes.x, attributes.y, attributes.width, attributes.height), QRect(244, 205, 699, 483));
    EXPECT_EQ(IconSize(*window), QSize(32, 32));

    Close(*window);
    ASSERT_TRUE(Calculator.waitForFinished(10000));
    EXPECT_EQ(Calculator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Calculator.exitCode(), 0);
}

}  // namespace
