#include "shell/tests/TestApplication.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// After every other header: it includes Xlib, whose macros (None, Bool) those use as names.
#include "shell/tests/XSession.h"

#include <X11/Xatom.h>

namespace {

// The built program on a virtual X server of its own.
class Program : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Session.Start()); }
    void TearDown() override { StopProcess(Calculator); }

    // Starts `program` on the session's server and waits for its main window; a failure shows what
    // the program wrote to stderr.
    std::optional<Window> StartedWindow(const QString& program = CALCULATOR_PROGRAM_PATH,
                                        const QStringList& arguments = {})
    {
        Calculator.setProcessEnvironment(Session.Environment);
        Calculator.start(program, arguments);
        if (!Calculator.waitForStarted(10000)) {
            ADD_FAILURE() << "cannot start " << program.toStdString();
            return std::nullopt;
        }
        const std::optional<Window> window = Session.WaitForWindow("Form1");
        if (!window)
            ADD_FAILURE() << "no window appeared: " << Calculator.readAllStandardError().toStdString();
        return window;
    }

    // xdotool presses the keys of the tests that open the box.
    static bool HasXdotool() { return !QStandardPaths::findExecutable("xdotool").isEmpty(); }

    // Gives `window` the keyboard focus and presses Enter there, as the user does: on the "＋" key,
    // which has the focus, with the field empty, it opens the conversion error's box.
    std::optional<Window> OpenErrorBox(Window window)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(Session.Environment);
        xdotool.start("xdotool", {"windowfocus", "--sync", QString::number(window), "key", "Return"});
        if (!xdotool.waitForFinished(20000) || xdotool.exitCode() != 0) {
            ADD_FAILURE() << "xdotool: " << xdotool.readAllStandardError().toStdString();
            StopProcess(xdotool);
            return std::nullopt;
        }
        return Session.WaitForBox();
    }

    // Closes the box and then the window, as their close buttons do: the program ends with 0.
    void CloseBoxAndWindow(Window box, Window window)
    {
        Session.Close(box);
        ExpectClosesWithZero(window);
    }

    void ExpectClosesWithZero(Window window)
    {
        Session.Close(window);
        ASSERT_TRUE(Calculator.waitForFinished(10000));
        EXPECT_EQ(QProcess::NormalExit, Calculator.exitStatus());
        EXPECT_EQ(0, Calculator.exitCode());
    }

    TXSession Session;
    QProcess Calculator;
};

TEST_F(Program, MapsWindowAndExitsWithZeroWhenClosed)
{
    const std::optional<Window> window = StartedWindow();
    ASSERT_TRUE(window.has_value());

    // No window manager, no frame: the client area has the whole outer size.
    EXPECT_EQ(DesignedOuterGeometry, Session.OuterGeometry(*window));
    const Atom icon = Session.Intern("_NET_WM_ICON");
    EXPECT_EQ((std::vector<unsigned long>{32, 32}), Session.Property(*window, icon, XA_CARDINAL, 2));

    ExpectClosesWithZero(*window);
}

// At a scale factor of 2 the screen of 1280 × 1024 pixels is 640 × 512 to the window, which is
// too wide for it and, at its stored top, too high: it moves to the left edge and up just enough.
TEST_F(Program, WindowScaledBeyondTheScreenMovesOntoIt)
{
    Session.Environment.insert("QT_SCALE_FACTOR", "2");
    const std::optional<Window> window = StartedWindow();
    ASSERT_TRUE(window.has_value());
    const QSize size = DesignedOuterGeometry.size() * 2;
    EXPECT_EQ(QRect(QPoint(0, 2 * (512 - DesignedOuterGeometry.height())), size), Session.OuterGeometry(*window));
}

TEST_F(Program, OuterSizeIncludesWindowManagersFrame)
{
    ASSERT_NO_FATAL_FAILURE(Session.StartWindowManager());
    if (IsSkipped())
        return;
    const std::optional<Window> window = StartedWindow();
    ASSERT_TRUE(window.has_value());
    // The frame is known, and the client area shrunk to fit it, only after the window is mapped.
    WaitUntil([&] { return Session.OuterGeometry(*window) == DesignedOuterGeometry; });
    EXPECT_EQ(DesignedOuterGeometry, Session.OuterGeometry(*window));
    const Atom extents = Session.Intern("_NET_FRAME_EXTENTS");
    EXPECT_FALSE(Session.Property(*window, extents, XA_CARDINAL, 4).empty()) << "the window manager drew no frame";
}

TEST_F(Program, WindowClassIsDesktopEntrysStartupWMClass)
{
    const std::optional<Window> window = StartedWindow();
    ASSERT_TRUE(window.has_value());
    // WM_CLASS holds the instance name and the class, each ended by a zero byte.
    const std::string windowClass = Session.TextProperty(*window, "WM_CLASS");

    QFile entry(CALCULATOR_DESKTOP_ENTRY);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    std::string startupClass;
    while (!entry.atEnd()) {
        const QByteArray line = entry.readLine().trimmed();
        if (line.startsWith("StartupWMClass="))
            startupClass = line.mid(static_cast<qsizetype>(std::strlen("StartupWMClass="))).toStdString();
    }
    EXPECT_EQ(std::string("calculator") + '\0' + CALCULATOR_APP_ID + '\0', windowClass);
    EXPECT_EQ(CALCULATOR_APP_ID, startupClass);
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

    const std::optional<Window> window =
        StartedWindow(CALCULATOR_PROGRAM_PATH, {"-qwindowtitle", "Other", "-qwindowgeometry", "200x100+10+10", "-style",
                                                "fusion", "-stylesheet", styleSheet, "-reverse"});
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(DesignedOuterGeometry, Session.OuterGeometry(*window));
    // The client area is drawn in the button face's colour, not the style sheet's red.
    unsigned long background = 0;
    WaitUntil([&] { return (background = Session.Pixel(*window, 4, 4)) != 0; });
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
    if (!HasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    struct Row {
        const char* fileName;
        const char* caption;
    };
    const Row rows[] = {
        // Nothing before the first ".": an empty caption, not a name that Qt puts in.
        {".calc", ""},
        {"...", ""},
        // Not UTF-8: decoded with a replacement character, still cut and lowered.
        // clang-format off
        {"\xc9" "CRAN.bin", "\uFFFD" "cran"},
        // clang-format on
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
        const std::optional<Window> window = StartedWindow("/bin/sh", {"-c", "exec \"$(find . -type f)\""});
        ASSERT_TRUE(window.has_value());

        const std::optional<Window> box = OpenErrorBox(*window);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(row.caption, Session.TextProperty(*box, "_NET_WM_NAME"));
        if (*row.caption == '\0') {
            EXPECT_EQ("", Session.TextProperty(*box, "WM_NAME"));
        }
        EXPECT_EQ("Form1", Session.TextProperty(*window, "_NET_WM_NAME"));
        CloseBoxAndWindow(*box, *window);
    }
}

TEST_F(Program, BoxIsTransientForMainWindow)
{
    if (!HasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    const std::optional<Window> window = StartedWindow();
    ASSERT_TRUE(window.has_value());
    const std::optional<Window> box = OpenErrorBox(*window);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(std::vector<unsigned long>{*window}, Session.Property(*box, XA_WM_TRANSIENT_FOR, XA_WINDOW, 1));
    // Still modal to the whole application, not only to its owner.
    const Atom state = Session.Intern("_NET_WM_STATE");
    const Atom modal = Session.Intern("_NET_WM_STATE_MODAL");
    const std::vector<unsigned long> states = Session.Property(*box, state, XA_ATOM, 8);
    EXPECT_NE(std::find(states.begin(), states.end(), modal), states.end());
    CloseBoxAndWindow(*box, *window);
}

// A start writes nothing on stderr, in a locale whose encoding is UTF-8 or not.
TEST_F(Program, StartsQuietlyInEveryLocale)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    Session.Environment.insert("XDG_RUNTIME_DIR", runtime.path());
    Session.Environment.remove("LANG");
    Session.Environment.remove("LANGUAGE");
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        Session.Environment.insert("LC_ALL", locale);
        const std::optional<Window> window = StartedWindow();
        ASSERT_TRUE(window.has_value());
        ExpectClosesWithZero(*window);
        EXPECT_EQ("", Calculator.readAllStandardError().toStdString());
    }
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
