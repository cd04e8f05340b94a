#include "shell/tests/TestApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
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
        // Xvfb picks a free display and writes its number to the given descriptor. Without -noreset
        // it resets whenever its last client leaves, and a client connecting meanwhile is dropped.
        Server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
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

    void StartCalculator(const QString& program = CALCULATOR_PROGRAM_PATH, const QStringList& arguments = {})
    {
        Calculator.setProcessEnvironment(Environment);
        Calculator.start(program, arguments);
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

    // The first viewable window that `matches` among the top-level windows and their children (a
    // window manager puts each client window into a frame of its own).
    std::optional<Window> FindWindow(Window parent, const std::function<bool(Window)>& matches, int depth)
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(Connection, parent, &root, &parentOfParent, &children, &count) == 0)
            return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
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

    std::optional<Window> WaitForWindow(const std::function<bool(Window)>& matches)
    {
        std::optional<Window> window;
        WaitUntil([&] { return (window = FindWindow(DefaultRootWindow(Connection), matches, 2)).has_value(); });
        return window;
    }

    std::optional<Window> WaitForWindow(const char* title)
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

    // The error box: the window whose type is a dialog.
    std::optional<Window> WaitForBox()
    {
        const Atom type = XInternAtom(Connection, "_NET_WM_WINDOW_TYPE", False);
        const Atom dialog = XInternAtom(Connection, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        return WaitForWindow([&](Window window) {
            const std::vector<unsigned long> types = Property(window, type, XA_ATOM, 8);
            return std::find(types.begin(), types.end(), dialog) != types.end();
        });
    }

    // Gives `window` the keyboard focus and presses Enter there, as the user does: on the "＋" key,
    // which has the focus, with the field empty, it opens the conversion error's box.
    std::optional<Window> OpenErrorBox(Window window)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(Environment);
        xdotool.start("xdotool", {"windowfocus", "--sync", QString::number(window), "key", "Return"});
        if (!xdotool.waitForFinished(20000) || xdotool.exitCode() != 0) {
            ADD_FAILURE() << "xdotool: " << xdotool.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return WaitForBox();
    }

    // Closes the box and then the window, as their close buttons do: the program ends with 0.
    void CloseBoxAndWindow(Window box, Window window)
    {
        Close(box);
        Close(window);
        ASSERT_TRUE(Calculator.waitForFinished(10000));
        EXPECT_EQ(QProcess::NormalExit, Calculator.exitStatus());
        EXPECT_EQ(0, Calculator.exitCode());
    }

    // A text property of `window`, as its bytes.
    std::string TextProperty(Window window, const char* name)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        const Atom atom = XInternAtom(Connection, name, False);
        if (XGetWindowProperty(Connection, window, atom, 0, 1024, False, AnyPropertyType, &actualType, &format, &items, &after, &data) == Success
            && data != nullptr)
            text.assign(reinterpret_cast<const char*>(data), items);
        if (data != nullptr)
            XFree(data);
        return text;
    }

    // The colour of one pixel of `window`, as 0xRRGGBB.
    unsigned long Pixel(Window window, int x, int y)
    {
        XImage* image = XGetImage(Connection, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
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

TEST_F(Program, MapsWindowAndExitsWithZeroWhenClosed)
{
    StartCalculator();
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();

    // No window manager, no frame: the client area has the whole outer size.
    EXPECT_EQ(DesignedOuterGeometry, OuterGeometry(*window));
    const Atom icon = XInternAtom(Connection, "_NET_WM_ICON", False);
    EXPECT_EQ((std::vector<unsigned long>{32, 32}), Property(*window, icon, XA_CARDINAL, 2));

    Close(*window);
    ASSERT_TRUE(Calculator.waitForFinished(10000));
    EXPECT_EQ(QProcess::NormalExit, Calculator.exitStatus());
    EXPECT_EQ(0, Calculator.exitCode());
}

// At a scale factor of 2 the screen of 1280 × 1024 pixels is 640 × 512 to the window, which is
// too wide for it and, at its stored top, too high: it moves to the left edge and up just enough.
TEST_F(Program, WindowScaledBeyondTheScreenMovesOntoIt)
{
    Environment.insert("QT_SCALE_FACTOR", "2");
    StartCalculator();
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();
    const QSize size = DesignedOuterGeometry.size() * 2;
    EXPECT_EQ(QRect(QPoint(0, 2 * (512 - DesignedOuterGeometry.height())), size), OuterGeometry(*window));
}

TEST_F(Program, OuterSizeIncludesWindowManagersFrame)
{
    StartWindowManager();
    StartCalculator();
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();
    // The frame is known, and the client area shrunk to fit it, only after the window is mapped.
    WaitUntil([&] { return OuterGeometry(*window) == DesignedOuterGeometry; });
    EXPECT_EQ(DesignedOuterGeometry, OuterGeometry(*window));
    const Atom extents = XInternAtom(Connection, "_NET_FRAME_EXTENTS", False);
    EXPECT_FALSE(Property(*window, extents, XA_CARDINAL, 4).empty()) << "the window manager drew no frame";
}

TEST_F(Program, WindowClassIsDesktopEntrysStartupWMClass)
{
    StartCalculator();
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();
    // WM_CLASS holds the instance name and the class, each ended by a zero byte.
    const std::string windowClass = TextProperty(*window, "WM_CLASS");

    QFile entry(CALCULATOR_DESKTOP_ENTRY);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    std::string startupClass;
    while (!entry.atEnd()) {
        const QByteArray line = entry.readLine().trimmed();
        if (line.startsWith("StartupWMClass="))
            startupClass = line.mid(static_cast<qsizetype>(std::strlen("StartupWMClass="))).toStdString();
    }
    EXPECT_EQ(std::string("calculator") + '\0' + "org.example.Calculator" + '\0', windowClass);
    EXPECT_EQ("org.example.Calculator", startupClass);
}

TEST_F(Program, TakesNoQtOptionFromCommandLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString styleSheet = folder.filePath("red.qss");
    QFile file(styleSheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("* { background: rgb(255, 0, 0); }");
    file.close();

    StartCalculator(CALCULATOR_PROGRAM_PATH, {"-qwindowtitle", "Other", "-qwindowgeometry", "200x100+10+10", "-style", "fusion",
                                         "-stylesheet", styleSheet, "-reverse"});
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();
    EXPECT_EQ(DesignedOuterGeometry, OuterGeometry(*window));
    // The client area is drawn in the button face's colour, not the style sheet's red.
    unsigned long background = 0;
    WaitUntil([&] { return (background = Pixel(*window, 4, 4)) != 0; });
    EXPECT_NE(background, 0x000000u);
    EXPECT_NE(background, 0xFF0000u);
}

// Removes a file by its bytes when it goes out of scope, however the test ends: QTemporaryDir
// cannot remove one whose name is not UTF-8.
struct TRemovedAtExit {
    std::filesystem::path Path;
    ~TRemovedAtExit()
    {
        std::error_code ignored;
        std::filesystem::remove(Path, ignored);
    }
};

TEST_F(Program, BoxCaptionIsExecutablesNameAtItsEdges)
{
    struct Row {
        const char* fileName;
        const char* caption;
    };
    const Row rows[] = {
        // Nothing before the first ".": an empty caption, not a name that Qt puts in.
        {".calc", ""},
        {"...", ""},
        // Not UTF-8: decoded with a replacement character, still cut and lowered.
        {"\xc9" "CRAN.bin", "\uFFFD" "cran"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // The name's bytes as they stand; a shell in the folder starts the one file there.
        const std::filesystem::path program = std::filesystem::path(folder.path().toStdString()) / row.fileName;
        std::filesystem::copy_file(CALCULATOR_PROGRAM_PATH, program);
        const TRemovedAtExit copy{program};
        Calculator.setWorkingDirectory(folder.path());
        StartCalculator("/bin/sh", {"-c", "exec \"$(find . -type f)\""});
        const std::optional<Window> window = WaitForWindow("Form1");
        ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();

        const std::optional<Window> box = OpenErrorBox(*window);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(row.caption, TextProperty(*box, "_NET_WM_NAME"));
        if (*row.caption == '\0') {
            EXPECT_EQ("", TextProperty(*box, "WM_NAME"));
        }
        EXPECT_EQ("Form1", TextProperty(*window, "_NET_WM_NAME"));
        CloseBoxAndWindow(*box, *window);
    }
}

TEST_F(Program, BoxIsTransientForMainWindow)
{
    StartCalculator();
    const std::optional<Window> window = WaitForWindow("Form1");
    ASSERT_TRUE(window.has_value()) << Calculator.readAllStandardError().toStdString();
    const std::optional<Window> box = OpenErrorBox(*window);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(std::vector<unsigned long>{*window}, Property(*box, XA_WM_TRANSIENT_FOR, XA_WINDOW, 1));
    // Still modal to the whole application, not only to its owner.
    const Atom state = XInternAtom(Connection, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(Connection, "_NET_WM_STATE_MODAL", False);
    const std::vector<unsigned long> states = Property(*box, state, XA_ATOM, 8);
    EXPECT_NE(std::find(states.begin(), states.end(), modal), states.end());
    CloseBoxAndWindow(*box, *window);
}

TEST(ProgramWithoutDisplay, WritesOneLineAndExitsWithOne)
{
    struct Row {
        const char* platform;
        const char* display;
        const char* line;
    };
    // No X server listens on display 4093, no compositor on "nowhere".
    const Row rows[] = {
        {"xcb", ":4093", "calculator: cannot open the X display \":4093\"\n"},
        {"xcb", nullptr, "calculator: cannot open an X display: DISPLAY is not set\n"},
        {"wayland;xcb", ":4093",
         "calculator: cannot open the Wayland display \"nowhere\" or the X display \":4093\"\n"},
    };
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", row.platform);
        environment.insert("WAYLAND_DISPLAY", "nowhere");
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.remove("DISPLAY");
        if (row.display != nullptr)
            environment.insert("DISPLAY", row.display);
        QProcess calculator;
        calculator.setProcessEnvironment(environment);
        calculator.start(CALCULATOR_PROGRAM_PATH, {});
        ASSERT_TRUE(calculator.waitForFinished(20000));
        EXPECT_EQ(QProcess::NormalExit, calculator.exitStatus());
        EXPECT_EQ(1, calculator.exitCode());
        EXPECT_EQ(row.line, calculator.readAllStandardError().toStdString());
    }
}

}  // namespace
