#include "shell/Unit1.h"

#include "shell/tests/TestApplication.h"
#include "testing/EngineSupport.h"
#include "testing/ExpectedTexts.h"

#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace {

// The shown window with its controls at hand.
class Form1HostileUse : public TShownForm1 {
protected:
    void SetUp() override
    {
        TShownForm1::SetUp();
        if (HasFatalFailure())
            return;
        Edit = Form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        for (int i = 0; i < 6; ++i)
            Keys[i] = Form.findChild<QPushButton*>(QStringLiteral("Button%1").arg(i + 1));
        ASSERT_NE(Edit, nullptr);
        for (QPushButton* key : Keys)
            ASSERT_NE(key, nullptr);
    }

    State Now() const { return StateOf(Form.Engine(), Edit->text().toStdString()); }

    // Clicks a key through the window system, as a mouse would: a blocked window drops it.
    void ClickThroughWindow(QPushButton* key)
    {
        QTest::mouseClick(Form.windowHandle(), Qt::LeftButton, {}, key->mapTo(&Form, key->rect().center()));
    }

    QLineEdit* Edit = nullptr;
    QPushButton* Keys[6] = {};  // ＋ － × ÷ ＝ C
};

QString ConvertErrorBox(const QString& text)
{
    return QString::fromStdString(ExpectedConvertBoxText(text.toStdString()));
}

// Compares texts too long to print: a failure shows both lengths and where they first differ.
::testing::AssertionResult SameText(const QString& expected, const QString& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return ::testing::AssertionFailure() << "expected " << expected.size() << " characters, actual " << actual.size()
                                         << "; from character " << at << " expected \""
                                         << expected.mid(at, 20).toStdString() << "\", actual \""
                                         << actual.mid(at, 20).toStdString() << "\"";
}

TEST_F(Form1HostileUse, LongPasteFailsEveryKeyAndChangesNothing)
{
    // 1. A state with an operation pending, then a paste that fills the field to its limit
    //    with blanks, digits, format directives, quotes and Japanese.
    QTest::keyClicks(Edit, "12");
    QTest::mouseClick(Keys[0], Qt::LeftButton);
    QString paste;
    while (paste.size() < 32767)
        paste += QString::fromUtf8("1 2%s%n'ドアホ！");
    paste.truncate(32767);
    QApplication::clipboard()->setText(paste);
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(paste, Edit->text());
    const State before = Now();

    // 2. The first key shows the real box: the whole text, on the screen, closed by Enter.
    QString shownText;
    bool fits = false;
    bool closedByEnter = false;
    WhileErrorBoxOpen([&] { QTest::mouseClick(Keys[0], Qt::LeftButton); },
                      [&](QDialog& box) {
                          if (const auto* text = box.findChild<QTextEdit*>())
                              shownText = WithoutIsolates(text->toPlainText());
                          fits = box.screen()->availableGeometry().contains(box.frameGeometry());
                          QTest::keyClick(box.focusWidget() != nullptr ? box.focusWidget() : &box, Qt::Key_Return);
                          closedByEnter = !box.isVisible();
                      });
    EXPECT_TRUE(SameText(ConvertErrorBox(paste), shownText));
    EXPECT_TRUE(fits);
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(before, Now());

    // 3. Every other key that reads the field fails alike and changes nothing.
    for (QPushButton* key : {Keys[1], Keys[2], Keys[3], Keys[4]}) {
        SCOPED_TRACE(key->objectName().toStdString());
        TestApp().Boxes.clear();
        QTest::mouseClick(key, Qt::LeftButton);
        ASSERT_EQ(1, TestApp().Boxes.size());
        EXPECT_TRUE(SameText(ConvertErrorBox(paste), TestApp().Boxes.front()));
        EXPECT_EQ(before, Now());
    }

    // 4. "C" empties the field and keeps the pending addition.
    QTest::mouseClick(Keys[5], Qt::LeftButton);
    EXPECT_EQ((State{"", 0.0, 0.0, 0.0, AddPending}), Now());
}

long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

constexpr int Actions = 10'000;

TEST_F(Form1HostileUse, RandomClicksAndTextsNeverBreakTheWindow)
{
    static const char* const texts[] = {
        "",       "0",      "-0",  ".",    "7",   "-12.5", "1e308",  "1.7976931348623157e308", "1e400",
        "5e-324", "1e-400", "abc", "1 e3", "12x", "％",    "ドアホ", "1.79769313486232E308",   "%s%n",
    };
    std::mt19937_64 random(7);
    long residentAt1000 = 0;
    long boxes = 0;
    for (int action = 1; action <= Actions && !HasFailure(); ++action) {
        switch (random() % 4) {
        case 0:
        case 1:
            QTest::mouseClick(Keys[random() % 6], Qt::LeftButton);
            break;
        case 2: {
            // Typed where the keyboard has the characters, entered as an input method would otherwise.
            const QString text = QString::fromUtf8(texts[random() % std::size(texts)]);
            Edit->clear();
            if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
                QTest::keyClicks(Edit, text);
            else
                Edit->insert(text);
            break;
        }
        default: {  // an integer in [-1000, 1000) times 2 to a power in [-1000, 1000)
            const int exponent = static_cast<int>(random() % 2000) - 1000;
            const double integer = static_cast<double>(random() % 2000) - 1000;
            Edit->setText(QString::number(std::ldexp(integer, exponent), 'g', 17));
        }
        }
        boxes += TestApp().Boxes.size();
        TestApp().Boxes.clear();
        const TEngine& engine = Form.Engine();
        ASSERT_TRUE(IsValidPendingOp(engine.PendingOp)) << engine.PendingOp;
        ASSERT_TRUE(std::isfinite(engine.Accumulator) && std::isfinite(engine.Operand) &&
                    std::isfinite(engine.LastResult));
        if (action == 1000)
            residentAt1000 = ResidentBytes();
    }
    const long residentAt10000 = ResidentBytes();
    std::printf("resident memory: %.1f MiB after 1,000 actions, %.1f MiB after 10,000 (%ld error boxes)\n",
                static_cast<double>(residentAt1000) / (1 << 20), static_cast<double>(residentAt10000) / (1 << 20),
                boxes);
#if !defined(__SANITIZE_ADDRESS__)
    // A generous bound: steady use must not grow the process.
    EXPECT_LT(residentAt10000 - residentAt1000, 16L << 20);
#endif
}

TEST_F(Form1HostileUse, KeysDoNothingWhileTheErrorBoxIsOpen)
{
    QTest::keyClicks(Edit, "5x");
    const State before = Now();
    State during{};
    int boxesDuring = -1;
    WhileErrorBoxOpen([&] { QTest::mouseClick(Keys[0], Qt::LeftButton); },
                      [&](QDialog&) {
                          ClickThroughWindow(Keys[5]);
                          ClickThroughWindow(Keys[0]);
                          QTest::keyClick(Form.windowHandle(), Qt::Key_Return);
                          QCoreApplication::processEvents();
                          during = Now();
                          boxesDuring = static_cast<int>(TestApp().Boxes.size());
                      });
    EXPECT_EQ(0, boxesDuring);
    EXPECT_EQ(before, during);

    // Once the box is closed, the same click through the window reaches "C".
    ClickThroughWindow(Keys[5]);
    EXPECT_TRUE(Edit->text().isEmpty());
}

}  // namespace
