#include "shell/tests/TestApplication.h"

#include "calculator/Errors.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

// Run by with-weston: a client of a real compositor, whose requests are logged.
namespace {

// A toplevel in the Wayland protocol log: libwayland writes its id after "@", and after "#" from
// 1.23 on (which also names the event queue before the arrow).
QString Toplevel(const QString& id) { return "xdg_toplevel[@#]" + id; }

// The first request in the Wayland protocol log that `request`, a pattern, matches.
QRegularExpressionMatch Request(const QString& log, const QString& request)
{
    return QRegularExpression("-> " + request).match(log);
}

// The id of the xdg_toplevel whose title was set to `title`.
QString ToplevelTitled(const QString& log, const QString& title)
{
    return Request(log, Toplevel(R"((\d+))") + R"(\.set_title\(")" + QRegularExpression::escape(title) + R"("\))")
        .captured(1);
}

TEST(ErrorBoxOnWayland, IsChildOfActiveWindow)
{
    ASSERT_EQ("wayland", QGuiApplication::platformName());
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The headless compositor has no seat that could give the window the focus, so the test makes
    // it active itself, with the call that Qt 6.8 deprecates for programs: a program asks the
    // compositor, which would not answer here.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&form);
    QT_WARNING_POP
    ASSERT_EQ(&form, QApplication::activeWindow());

    const TSeenBox seen = SeeErrorBox([] { TestApp().HandleException(EConvertError(ConvertErrorMessage("x"), "x")); });
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(Qt::ApplicationModal, seen.Modality);

    // No graphics driver in the process: with-weston's compositor takes shared memory only.
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("_dri.so"));

    QFile file(qEnvironmentVariable("CALCULATOR_WAYLAND_LOG"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    const QString window = ToplevelTitled(log, "Form1");
    const QString box = ToplevelTitled(log, TestApp().Title());
    ASSERT_FALSE(window.isEmpty());
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(Request(log, Toplevel(box) + R"(\.set_parent\()" + Toplevel(window) + R"(\))").hasMatch());
    const QString appId = QRegularExpression::escape(QStringLiteral(CALCULATOR_APP_ID));
    EXPECT_TRUE(Request(log, Toplevel(window) + R"(\.set_app_id\(")" + appId + R"("\))").hasMatch());
}

}  // namespace
