#include "shell/ErrorBox.h"

#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "shell/tests/TestApplication.h"
#include "testing/ExpectedTexts.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(ErrorBoxText, AppendsFullStopAfterCharactersAboveIt)
{
    struct Row {
        const char* message;
        const char* text;
    };
    const Row rows[] = {
        // clang-format off
        {"", ""},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"f(x)", "f(x)"},
        {"a-", "a-"},
        {"trailing ", "trailing "},
        {"a/", "a/."},  // "/" is 0x2F, just above "."
        {"abc", "abc."},
        {"12", "12."},
        {"浮動小数点数のオーバーフロー", "浮動小数点数のオーバーフロー."},
        {"café", "café."},
        // clang-format on
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.text, ErrorBoxText(row.message));
    }
}

// What assistive technology is told of each error, where the locale is not Japanese: the message
// in English words, at least three of them (a screen reader skips an alert's shorter texts). The
// box shows and copies the error's own text.
TEST(ErrorMessage, IsSpokenInWords)
{
    const EConvertError convert(ConvertErrorMessage("1\u202E2"), "1\u202E2");
    const EConvertError divided(ConvertErrorMessage(DivisionByZeroText), DivisionByZeroText);
    const EOverflow overflow(OverflowMessage);
    const EUnderflow underflow(UnderflowMessage);
    const EZeroDivide zeroDivide(ZeroDivideMessage);
    const EInvalidOp invalidOp(InvalidOpMessage);
    const std::runtime_error other("another error's own words");
    struct Row {
        const std::exception& error;
        const char* spoken;
    };
    const Row rows[] = {
        {convert, "'1\u202E2' is not a floating-point number."},
        {divided, "'Error: division by zero.' is not a floating-point number."},
        {overflow, "Floating-point overflow: the number is too large."},
        {underflow, "Floating-point underflow: the number is too small."},
        {zeroDivide, "Floating-point division by zero."},
        {invalidOp, "Invalid floating-point operation."},
        {other, "another error's own words"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spoken);
        const QString text = QString::fromUtf8(row.error.what());
        const TErrorMessage message = ErrorMessageOf(row.error, text);
        EXPECT_EQ(row.spoken, message.Spoken.toStdString());
        EXPECT_EQ(text, message.Text);
        EXPECT_GE(message.Spoken.split(' ', Qt::SkipEmptyParts).size(), 3);
    }
}

TEST(ErrorBox, KeepsWholeLongTextOnScreen)
{
    // The conversion error for a field filled to its 32,767-character limit.
    const AnsiString field(32767, '7');
    const AnsiString message = ConvertErrorMessage(field);
    const TSeenBox seen = SeeErrorBox([&] { TestApp().HandleException(EConvertError(message, field)); });

    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(message + '.', seen.Text.toStdString());
    EXPECT_EQ(TestApp().Title(), seen.Caption);
    EXPECT_EQ(Qt::ApplicationModal, seen.Modality);
    EXPECT_EQ(nullptr, seen.Owner) << "no window is active, as at start-up";
    EXPECT_EQ(1, seen.Buttons);
    EXPECT_FALSE(seen.ButtonHasIcon);
    EXPECT_TRUE(seen.HasIcon);
    EXPECT_TRUE(seen.Screen.contains(seen.Frame)) << "box " << seen.Frame.width() << "x" << seen.Frame.height();
}

TEST(ErrorBox, ShowsWholeTextAndScrollsOnlyBeyondHalfTheScreen)
{
    // The conversion error for fields of many lengths, in a window on each screen: the box
    // shows every line whole, and scrolls only once its text takes half the screen's height.
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(2, screens.size());
    for (QScreen* screen : screens) {
        QWidget window;
        window.setGeometry(QRect(screen->geometry().topLeft() + QPoint(10, 10), QSize(100, 50)));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(screen, window.screen());
        const int halfHeight = screen->availableGeometry().height() / 2;
        for (const int length : {1, 10, 20, 30, 45, 50, 60, 80, 100, 125, 150, 200, 300, 500, 1000, 5000}) {
            SCOPED_TRACE(testing::Message() << screen->name().toStdString() << ", " << length << " characters");
            const AnsiString field(static_cast<std::size_t>(length), '7');
            const TSeenBox seen =
                SeeErrorBox([&] { TestApp().HandleException(EConvertError(ConvertErrorMessage(field), field)); });
            ASSERT_TRUE(seen.Shown);
            EXPECT_TRUE(seen.Screen.contains(seen.Frame)) << "box " << seen.Frame.width() << "x" << seen.Frame.height();
            if (seen.Scrolls) {
                EXPECT_GE(seen.ViewHeight, halfHeight - 4) << "scrolls before the text takes half the screen";
                EXPECT_GT(seen.TextHeight, seen.ViewHeight);
            } else {
                EXPECT_EQ(0, seen.ScrollRange);
                EXPECT_LE(seen.TextHeight, seen.ViewHeight) << "the last line is cut";
            }
        }
    }
}

// What the box shows and tells for a field text that cannot be converted.
struct TReorderSeen {
    AnsiString Message;
    QString Named;
    // Where each cursor position of the first and the last drawn line lies, and where the
    // sentence after the field, from the closing quote on, starts on the last line.
    std::vector<qreal> FirstLineXs;
    std::vector<qreal> LastLineXs;
    qsizetype SentenceAt = -1;
};

std::vector<qreal> CursorXs(const QTextBlock& block)
{
    std::vector<qreal> xs;
    for (int i = 0; i <= block.length() - 1; ++i)
        xs.push_back(block.layout()->lineForTextPosition(i).cursorToX(i));
    return xs;
}

// Converts `field`, hands the error to the handler and looks at the box it opens.
TReorderSeen SeeConvertErrorBox(const AnsiString& field)
{
    TReorderSeen seen;
    const QString sentence = QString::fromUtf8(ConvertErrorSuffix) + '.';
    const auto convert = [&] {
        try {
            DisplayTextToNumber(field);
        } catch (const EConvertError& error) {
            seen.Message = error.Message();
            TestApp().HandleException(error);
        }
    };
    WhileErrorBoxOpen(convert, [&](QDialog& box) {
        const auto* body = box.findChild<QTextEdit*>();
        if (body == nullptr)
            return;
        seen.Named = body->accessibleName();
        seen.FirstLineXs = CursorXs(body->document()->firstBlock());
        const QTextBlock lastBlock = body->document()->lastBlock();
        seen.SentenceAt = lastBlock.text().lastIndexOf(sentence);
        seen.LastLineXs = CursorXs(lastBlock);
    });
    return seen;
}

// The opening quote is drawn left of everything else on the first line.
bool OpeningQuoteIsLeftmost(const TReorderSeen& seen)
{
    const std::vector<qreal>& xs = seen.FirstLineXs;
    return !xs.empty() && xs.front() == *std::min_element(xs.begin(), xs.end());
}

// The sentence after the field starts right of everything before it on the last line, and each
// of its characters is drawn right of the one before.
bool SentenceRunsLeftToRight(const TReorderSeen& seen)
{
    const std::vector<qreal>& xs = seen.LastLineXs;
    if (seen.SentenceAt < 0 || seen.SentenceAt >= static_cast<qsizetype>(xs.size()))
        return false;
    const auto sentence = xs.begin() + seen.SentenceAt;
    return *sentence == *std::max_element(xs.begin(), sentence + 1) &&
           std::adjacent_find(sentence, xs.end(), std::greater_equal<>()) == xs.end();
}

TEST(ErrorBox, FieldTextCannotReorderTheSentence)
{
    // Direction marks, overrides, isolates and right-to-left letters in the field, alone, unclosed,
    // closing more than they open, and past a line break.
    const char* const fields[] = {
        "abc",
        "abc\u202E",
        "\u202Eabc",
        "\u200F",
        "\u200Fabc",
        "\u05D0",
        "\u05D0 12",
        "\u202B\u05D0",
        "\u2067abc",
        "\u2069\u202Eabc",
        "a\u2069\u2069\u202E\u2068b",
        "1\n\u202E2",
        "1\r\n\u202E2",
        "\u05D0\n\u200F",
    };
    for (const char* field : fields) {
        SCOPED_TRACE(testing::PrintToString(std::string(field)));
        const TReorderSeen seen = SeeConvertErrorBox(field);
        // The message is the field's text as it stands; the box tells it unchanged.
        EXPECT_EQ(ExpectedConvertMessage(field), seen.Message) << "the message";
        EXPECT_EQ("'" + QString::fromUtf8(field) + "' is not a floating-point number.", seen.Named)
            << "the name of the box's text";
        EXPECT_TRUE(OpeningQuoteIsLeftmost(seen)) << "the field's text is drawn left of the opening quote";
        EXPECT_TRUE(SentenceRunsLeftToRight(seen)) << "the sentence after the field is reordered";
    }
}

// What the user copies from the box is the message's own text, without the marks that isolate
// the field's text where it is drawn: pasted back into the field, the same text again.
TEST(ErrorBox, CopiesTheMessageNotTheMarks)
{
    struct Row {
        const char* field;
        // The copy of the whole text, and of its first line alone.
        const char* whole;
        const char* firstLine;
    };
    const std::string sentence = std::string(ConvertErrorSuffix) + '.';
    const Row rows[] = {
        {"3x", "'3x", "'3x"},
        {"\u05D0 12", "'\u05D0 12", "'\u05D0 12"},
        {"\u2069\u202Eabc", "'\u2069\u202Eabc", "'\u2069\u202Eabc"},
        {"1\n\u202E2", "'1\n\u202E2", "'1"},
        {"1\r\n2", "'1\r\n2", "'1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.field)));
        QString whole, firstLine;
        const AnsiString field = row.field;
        const auto raise = [&] { TestApp().HandleException(EConvertError(ConvertErrorMessage(field), field)); };
        WhileErrorBoxOpen(raise, [&](QDialog& box) {
            auto* body = box.findChild<QTextEdit*>();
            if (body == nullptr)
                return;
            body->selectAll();
            body->copy();
            whole = QGuiApplication::clipboard()->text();
            QTextCursor line(body->document()->firstBlock());
            line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            body->setTextCursor(line);
            body->copy();
            firstLine = QGuiApplication::clipboard()->text();
        });
        const bool oneLine = std::string(row.whole) == row.firstLine;
        EXPECT_EQ(row.whole + sentence, whole.toStdString()) << "the whole text";
        EXPECT_EQ(oneLine ? row.firstLine + sentence : std::string(row.firstLine), firstLine.toStdString())
            << "the first line";
    }
}

// The window system activates the window that the box blocks, with the box open or minimised
// alone (a compositor that does not know the box is modal): the activation goes back to the box,
// shown again, so that its keys still reach it and it is in sight.
using ErrorBoxWhileOpen = TShownForm1;

TEST_F(ErrorBoxWhileOpen, TakesTheActivationBackFromItsWindow)
{
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "box minimised" : "box shown");
        bool regained = false;
        bool shown = false;
        const auto raise = [] { TestApp().HandleException(EConvertError(ConvertErrorMessage("x"), "x")); };
        WhileErrorBoxOpen(raise, [&](QDialog& box) {
            if (!QTest::qWaitForWindowActive(&box))
                return;
            if (minimised)
                box.showMinimized();
            // What a click on the window does where the compositor lets it be activated.
            Form.windowHandle()->requestActivate();
            regained = QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == box.windowHandle(); }, 2000);
            shown = box.isVisible() && !box.isMinimized();
        });
        EXPECT_TRUE(regained) << "the box is active again";
        EXPECT_TRUE(shown) << "the box is in sight";
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Form)) << "the window is active once the box is closed";
    }
}

}  // namespace
