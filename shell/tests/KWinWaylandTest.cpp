#include "shell/tests/TestApplication.h"

#include "calculator/TextToNumber.h"

#include <QDBusInterface>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "fake-input.h"

// Run by with-kwin-wayland: a client of a real KWin, whose own view of the windows its scripts
// print to the log that CALCULATOR_KWIN_LOG names.
namespace {

// Runs `body`, JavaScript for KWin's scripting with find(caption), the window of that caption, and
// say(text), which prints a line; returns the lines said.
QStringList RunKWinScript(const QString& body)
{
    static int runs = 0;
    const QString name = QStringLiteral("calculator-test-%1").arg(++runs);
    QTemporaryFile file;
    if (!file.open())
        return {};
    // KWin 5 lists clients, KWin 6 windows.
    file.write(QStringLiteral("function say(text) { print('%1 ' + text); }\n"
                              "function windows() { return workspace.windowList ? workspace.windowList() "
                              ": workspace.clientList(); }\n"
                              "function find(caption) { var all = windows(); for (var i = 0; i < all.length; ++i) "
                              "if (all[i].caption == caption) return all[i]; return null; }\n"
                              "function activate(window) { if ('activeWindow' in workspace) "
                              "workspace.activeWindow = window; else workspace.activeClient = window; }\n"
                              "%2\nsay('end');\n")
                   .arg(name)
                   .replace(QStringLiteral("%2"), body)
                   .toUtf8());
    file.flush();
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"));
    scripting.call(QStringLiteral("loadScript"), file.fileName(), name);
    scripting.call(QStringLiteral("start"));
    QFile log(qEnvironmentVariable("CALCULATOR_KWIN_LOG"));
    const QString prefix = "js: " + name + ' ';
    QStringList said;
    (void)QTest::qWaitFor(
        [&] {
            said.clear();
            if (!log.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray& line : log.readAll().split('\n'))
                if (line.startsWith(prefix.toUtf8()))
                    said.append(QString::fromUtf8(line.mid(prefix.size())));
            log.close();
            return said.contains(QStringLiteral("end"));
        },
        5000);
    scripting.call(QStringLiteral("unloadScript"), name);
    said.removeAll(QStringLiteral("end"));
    return said;
}

// KWin's fake input, on a Wayland connection of the test's own: a user's clicks and keys, which
// KWin handles as its own devices' (activating the window clicked, say) before any client sees them.
class TFakeInput {
public:
    TFakeInput() : Display(wl_display_connect(nullptr))
    {
        if (Display == nullptr)
            return;
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
                    static_cast<TFakeInput*>(data)->Input = static_cast<org_kde_kwin_fake_input*>(
                        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4U)));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry* registry = wl_display_get_registry(Display);
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(Display);
        wl_registry_destroy(registry);
        if (Input != nullptr)
            org_kde_kwin_fake_input_authenticate(Input, "calculator tests", "the user's clicks and keys");
        wl_display_roundtrip(Display);
    }
    ~TFakeInput()
    {
        if (Input != nullptr)
            org_kde_kwin_fake_input_destroy(Input);
        if (Display != nullptr)
            wl_display_disconnect(Display);
    }
    TFakeInput(const TFakeInput&) = delete;
    TFakeInput& operator=(const TFakeInput&) = delete;

    bool IsReady() const { return Input != nullptr; }

    // A left click at `at`, in the compositor's coordinates.
    void Click(QPoint at)
    {
        org_kde_kwin_fake_input_pointer_motion_absolute(Input, wl_fixed_from_int(at.x()), wl_fixed_from_int(at.y()));
        org_kde_kwin_fake_input_button(Input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
        org_kde_kwin_fake_input_button(Input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        wl_display_roundtrip(Display);
    }

    // A press and release of the key of Linux input code `code`.
    void Key(uint32_t code)
    {
        org_kde_kwin_fake_input_keyboard_key(Input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(Input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(Display);
    }

private:
    wl_display* Display;
    org_kde_kwin_fake_input* Input = nullptr;
};

// A window as KWin sees it.
struct TKWinWindow {
    bool Found = false;
    bool Modal = false;
    bool Minimizable = false;
    bool Minimized = false;
    bool Active = false;
    QRect Frame;
};

TKWinWindow KWinWindow(const QString& caption)
{
    const QStringList said = RunKWinScript(
        QStringLiteral(
            "var w = find('%1'); if (w) say([w.modal, w.minimizable, w.minimized, w.active, "
            "w.frameGeometry.x, w.frameGeometry.y, w.frameGeometry.width, w.frameGeometry.height].join(' '));")
            .arg(caption));
    TKWinWindow window;
    const QStringList fields = said.value(0).split(' ');
    if (fields.size() != 8)
        return window;
    window.Found = true;
    window.Modal = fields[0] == "true";
    window.Minimizable = fields[1] == "true";
    window.Minimized = fields[2] == "true";
    window.Active = fields[3] == "true";
    window.Frame = QRect(fields[4].toInt(), fields[5].toInt(), fields[6].toInt(), fields[7].toInt());
    return window;
}

using OnKWinWayland = TShownForm1;

// A click on the window while the box is open activates the window where KWin does not know the
// box is modal, and KWin lets the user minimise the box alone: either way the box comes back,
// active, at the latest with that click, and Escape closes it.
TEST_F(OnKWinWayland, ErrorBoxCannotBeLostBehindItsWindow)
{
    TFakeInput input;
    ASSERT_TRUE(input.IsReady());
    const QString caption = TestApp().Title();
    const TKWinWindow window = KWinWindow(QStringLiteral("Form1"));
    ASSERT_TRUE(window.Found);
    // An empty part of the window, left of the keys and clear of the box, which KWin centres on it.
    const QPoint emptyPart = window.Frame.bottomLeft() + QPoint(8, -8);
    for (const bool minimise : {false, true}) {
        SCOPED_TRACE(minimise ? "the box minimised, then the window clicked" : "the window clicked");
        TKWinWindow opened, after;
        bool focused = false;
        bool closed = false;
        const auto raise = [] { TestApp().HandleException(EConvertError(ConvertErrorMessage("x"), "x")); };
        WhileErrorBoxOpen(raise, [&](QDialog& box) {
            if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == box.windowHandle(); }))
                return;
            opened = KWinWindow(caption);
            if (minimise)
                RunKWinScript(QStringLiteral("find('%1').minimized = true;").arg(caption));
            input.Click(emptyPart);
            (void)QTest::qWaitFor(
                [&] {
                    after = KWinWindow(caption);
                    focused = QGuiApplication::focusWindow() == box.windowHandle();
                    return after.Active && !after.Minimized && focused;
                },
                3000);
            input.Key(KEY_ESC);
            closed = QTest::qWaitFor([&] { return !box.isVisible(); }, 3000);
        });
        ASSERT_TRUE(opened.Found);
        EXPECT_TRUE(opened.Active) << "the box opens active";
        std::cout << "KWin sees the box modal=" << opened.Modal << " minimizable=" << opened.Minimizable
                  << ", the window's frame " << window.Frame.width() << " x " << window.Frame.height() << '\n';
        EXPECT_FALSE(after.Minimized) << "the box is in sight";
        EXPECT_TRUE(after.Active) << "KWin has the box active";
        EXPECT_TRUE(focused) << "the keys go to the box";
        EXPECT_TRUE(closed) << "Escape closes the box";
    }
}

}  // namespace
