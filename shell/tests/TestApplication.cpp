/*
 * Lets tests watch error boxes without hanging on them. The ShowRealBox flag, shared through the
 * one application object, sends a message either to the Boxes list or to the real modal box.
 * WhileErrorBoxOpen sets the flag and queues its timers before it runs the action, because the
 * action does not return while the box is up. SeeErrorBox builds on it to copy what the box shows
 * and then press its button.
 */
#include "shell/tests/TestApplication.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

void TTestApplication::ShowErrorBox(const TErrorMessage& message, QWidget* owner)
{
    if (ShowRealBox)
        TApplication::ShowErrorBox(message, owner);
    else
        Boxes.append(message.Text);
}

TTestApplication& TestApp() { return *static_cast<TTestApplication*>(TApplication::Instance()); }

void WhileErrorBoxOpen(const std::function<void()>& action, const std::function<void(QDialog& box)>& whileOpen)
{
    QObject guard;  // its end cancels both timers
    // Runs inside the box's own event loop, while `action` is still blocked. As long as no modal
    // dialog is up it queues itself again after 10 ms; if none ever opens, `whileOpen` is not
    // called.
    std::function<void()> whenShown = [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, &guard, whenShown);
            return;
        }
        whileOpen(*box);
        // SeeErrorBox's callback has already closed the box through its button, so only a box that
        // is still visible is rejected.
        if (box->isVisible())
            box->reject();
    };
    QTimer::singleShot(0, &guard, whenShown);
    QTimer::singleShot(10000, &guard, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    TestApp().ShowRealBox = true;
    action();
    TestApp().ShowRealBox = false;
}

QString WithoutIsolates(QString drawn)
{
    // U+2066 to U+2069 are Unicode's directional isolates and the mark that ends them.
    drawn.removeIf([](QChar c) { return c.unicode() >= u'\u2066' && c.unicode() <= u'\u2069'; });
    return drawn;
}

TSeenBox SeeErrorBox(const std::function<void()>& action)
{
    TSeenBox seen;
    WhileErrorBoxOpen(action, [&seen](QDialog& box) {
        seen.Shown = true;
        seen.Caption = box.windowTitle();
        if (const auto* text = box.findChild<QTextEdit*>()) {
            seen.Text = WithoutIsolates(text->toPlainText());
            seen.Scrolls = text->verticalScrollBar()->isVisible();
            seen.ScrollRange = text->verticalScrollBar()->maximum();
            seen.ViewHeight = text->viewport()->height();
            seen.TextHeight = static_cast<int>(text->document()->size().height());
        }
        seen.Modality = box.windowModality();
        seen.Owner = box.parentWidget();
        const auto buttons = box.findChildren<QAbstractButton*>();
        seen.Buttons = static_cast<int>(buttons.size());
        if (!buttons.isEmpty()) {
            seen.ButtonText = buttons.first()->text();
            seen.ButtonHasIcon = !buttons.first()->icon().isNull();
        }
        for (const QLabel* label : box.findChildren<QLabel*>())
            seen.HasIcon = seen.HasIcon || !label->pixmap().isNull();
        seen.Frame = box.frameGeometry();
        seen.Screen = box.screen()->availableGeometry();
        // Comes last, since the click closes the box whose geometry and contents are read above.
        if (!buttons.isEmpty())
            buttons.first()->click();
    });
    return seen;
}

// Lists the tests without an application, so that discovery needs no display; runs them with
// one whose argv[0] names another program, since the title must come from the executable.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    char otherName[] = "/nowhere/OTHER.NAME";
    argv[0] = otherName;
    TTestApplication application(otherName);
    return RUN_ALL_TESTS();
}
