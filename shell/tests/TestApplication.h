#pragma once

#include "shell/Application.h"
#include "shell/Unit1.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>
#include <QStringList>

#include <ostream>

// The application of every shell test: records the error boxes' texts instead of showing a
// modal dialog, unless a test asks for the real box.
class TTestApplication : public TApplication {
public:
    using TApplication::TApplication;

    QStringList Boxes;
    bool ShowRealBox = false;

protected:
    void ShowErrorBox(const QString& text) override;
};

// The running test application.
TTestApplication& TestApp();

// The window as the user meets it: shown, active, no error box recorded yet.
class TShownForm1 : public testing::Test {
protected:
    void SetUp() override
    {
        TestApp().Boxes.clear();
        TestApp().ShowRealBox = false;
        Form.show();
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }

    TForm1 Form;
};

// Closes the modal dialog that `ShowErrorBox` is about to open, once it is shown, reading it
// first into `Seen`; a test calls it before the action that opens the box.
struct TSeenBox {
    bool Shown = false;
    QString Caption;
    QString Text;
    Qt::WindowModality Modality = Qt::NonModal;
    const QWidget* Owner = nullptr;
    int Buttons = 0;
    QString ButtonText;
    bool ButtonHasIcon = false;
    bool HasIcon = false;
    QRect Frame;
    QRect Screen;
    // The text's view: whether it shows a scroll bar, how far it scrolls, and its own height and
    // that of the text laid out in it.
    bool Scrolls = false;
    int ScrollRange = 0;
    int ViewHeight = 0;
    int TextHeight = 0;
};
void CloseNextBox(TSeenBox& seen);

// Shows rectangles in failure messages as x,y w×h.
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
