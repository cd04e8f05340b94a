#pragma once

#include "shell/Application.h"
#include "shell/Unit1.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QStringList>
#include <QTest>

#include <functional>
#include <ostream>

class QDialog;

// The application of every shell test: records the error boxes' texts instead of showing a
// modal dialog, unless a test asks for the real box.
class TTestApplication : public TApplication {
public:
    using TApplication::TApplication;

    QStringList Boxes;
    bool ShowRealBox = false;

protected:
    void ShowErrorBox(const TErrorMessage& message, QWidget* owner) override;
};

// The running test application.
TTestApplication& TestApp();

// The window's designed position and outer size, frame included, as the tests expect them.
inline const QRect DesignedOuterGeometry(244, 205, 699, 483);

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

// Runs `action` with the real error box in place of the recording, and calls `whileOpen` with the
// first box it opens, once that box is shown. The box is closed afterwards if `whileOpen` has not
// closed it, and after 10 s at the latest, so that no test waits on a modal dialog.
void WhileErrorBoxOpen(const std::function<void()>& action, const std::function<void(QDialog& box)>& whileOpen);

// `drawn` without the invisible marks that isolate a field's text in the error box.
QString WithoutIsolates(QString drawn);

// What an error box showed.
struct TSeenBox {
    bool Shown = false;
    QString Caption;
    // The text it draws, WithoutIsolates.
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

// Runs `action` with the real error box and returns what the first box it opens shows; the box is
// closed with its button. `Shown` is false when no box opened.
TSeenBox SeeErrorBox(const std::function<void()>& action);

// Shows rectangles in failure messages as x,y w×h.
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
