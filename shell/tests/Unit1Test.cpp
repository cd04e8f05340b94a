/*
 * Drives the calculator window with clicks and key presses, and checks the functions behind its
 * layout and spoken texts against tables of worked values. The window tests share a fixture that
 * shows the form and finds its controls by object name or caption; input goes through the widgets
 * to the engine, and the tests compare the field's text, the focus, the recorded boxes and the
 * engine's state. SeeErrorBox is used where the real box matters. The other tests need no shown
 * window, only the application object that main creates.
 */
#include "shell/Unit1.h"

#include "calculator/Texts.h"
#include "shell/Accessibility.h"
#include "shell/tests/TestApplication.h"
#include "testing/ExpectedTexts.h"

#include <QAccessible>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <string_view>
#include <vector>

namespace {

// The names that only assistive technology sees follow the user's locale; ctest runs these tests
// in an untranslated one (C.UTF-8), where they are the untranslated names.
bool UntranslatedLocale() { return QLocale::system().name() == QLatin1String("C"); }

// Each test gets its own fixture, and so a new TForm1 with a new engine. The application object is
// shared by all tests, which is why SetUp in the base class empties Boxes and resets ShowRealBox.
class Form1 : public TShownForm1 {
protected:
    template <typename Control = QWidget>
    Control* Find(const char* name)
    {
        // A missing control is recorded as a failure and returned as null, because googletest's
        // fatal assertions cannot be used in a function that returns a value. A test that wants to
        // stop there has to assert on the pointer itself.
        auto* control = Form.findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    QPushButton* Key(const QString& caption)
    {
        // The comparison is exact, and the operator captions are full-width characters: "＋" finds
        // a key, an ASCII "+" fails the test.
        for (QPushButton* key : Form.findChildren<QPushButton*>())
            if (key->text() == caption)
                return key;
        ADD_FAILURE() << "no key " << caption.toStdString();
        return nullptr;
    }

    // Types each number into the field and clicks each key caption, in order.
    void Enter(const std::vector<const char*>& steps)
    {
        auto* edit = Find<QLineEdit>("Edit1");
        for (const char* step : steps) {
            const QString text = QString::fromUtf8(step);
            // The first character alone decides: "12345678.9012345" starts with a digit and is
            // typed, "C" is looked up as a key. A step must not be empty, and a negative number
            // cannot be typed this way, as "-5" would be taken for a caption; a test gets one by
            // subtracting from 0.
            if (QPushButton* key = text.front().isDigit() ? nullptr : Key(text)) {
                QTest::mouseClick(key, Qt::LeftButton);
            } else {
                // keyClicks adds to what the field holds, so an earlier result has to go before
                // the next number is typed.
                edit->clear();
                QTest::keyClicks(edit, text);
            }
        }
    }

    // Null when no widget has the keyboard focus, for example while none of the application's
    // windows is active.
    QWidget* Focused() { return QApplication::focusWidget(); }
};

TEST_F(Form1, StartsAsDesigned)
{
    ASSERT_TRUE(UntranslatedLocale()) << QLocale::system().name().toStdString();
    EXPECT_EQ("Form1", Form.windowTitle());
    EXPECT_EQ(DesignedOuterGeometry, Form.frameGeometry());
    EXPECT_EQ(Find("Button1"), Focused());
    EXPECT_TRUE(Find<QLineEdit>("Edit1")->text().isEmpty());
    EXPECT_EQ("IPAPGothic", Form.font().family());
    EXPECT_EQ(12, Form.font().pixelSize());

    struct Row {
        const char* name;
        QRect designed;
        const char* caption;
        const char* accessibleName;
    };
    const Row rows[] = {
        // clang-format off
        {"Button1", {176, 88, 41, 25}, "＋", "plus"},
        {"Button2", {216, 88, 41, 25}, "－", "minus"},
        {"Button3", {176, 112, 41, 25}, "×", "times"},
        {"Button4", {216, 112, 41, 25}, "÷", "divided by"},
        {"Button5", {257, 88, 31, 73}, "＝", "equals"},
        {"Edit1", {176, 64, 113, 20}, "", "entry field"},
        {"Button6", {176, 136, 81, 25}, "C", "clear"},
        // clang-format on
    };
    // The substitute face's "0" is not 12 pixels high, so every control is scaled with it.
    const int measured = QFontMetrics(Form.font()).size(Qt::TextSingleLine, "0").height();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* control = Find(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ScaledGeometry(row.designed, measured), control->geometry());
        // Read as a property because the rows mix push buttons and a line edit, which share no
        // base class with a text() method.
        EXPECT_EQ(QString::fromUtf8(row.caption), control->property("text").toString());
        EXPECT_EQ(QString::fromUtf8(row.accessibleName), control->accessibleName());
    }
    auto* note = Find<QLabel>("Label1");
    EXPECT_EQ(QString::fromUtf8("注意\u3000電卓として使用する事"), note->text());
    EXPECT_EQ(ScaledGeometry({168, 184, 143, 12}, measured).topLeft(), note->pos());
    // Only the label's corner is compared with the design. Its width depends on the font in use,
    // so it is checked as a lower bound: the whole note must fit.
    EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(note->text()));
}

TEST_F(Form1, RendersJapaneseWithSubstituteFace)
{
    // QFontInfo names the face that was really matched, while the font's own family(), compared in
    // StartsAsDesigned, only repeats the name that was asked for.
    EXPECT_EQ("IPAPGothic", QFontInfo(Form.font()).family());
    const QFontMetrics metrics(Form.font());
    // The view leaves out the literal's terminating zero, which a loop over the array itself would
    // test as a character.
    for (const char32_t character : std::u32string_view(U"注意電卓使用事＋－×÷＝")) {
        EXPECT_TRUE(metrics.inFontUcs4(character)) << std::hex << static_cast<unsigned>(character);
    }
}

TEST_F(Form1, TabCyclesInDesignedOrder)
{
    // The focus starts on Button1, so seven steps close the cycle. The backward pass relies on the
    // forward one having ended there.
    const char* const forward[] = {"Button2", "Button3", "Button4", "Button5", "Edit1", "Button6", "Button1"};
    for (const char* name : forward) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(name, Focused()->objectName());
    }
    const char* const backward[] = {"Button6", "Edit1", "Button5", "Button4", "Button3", "Button2", "Button1"};
    for (const char* name : backward) {
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(name, Focused()->objectName());
    }
}

TEST_F(Form1, EnterPressesFocusedKeyOnlyWithoutModifiers)
{
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    };
    // The Enter key of the numeric keypad carries KeypadModifier by itself, so that flag must not
    // count as a modifier held by the user.
    const Row rows[] = {
        // clang-format off
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Return, Qt::ShiftModifier, false},
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Return, Qt::AltModifier, false},
        // clang-format on
    };
    auto* key = Find<QPushButton>("Button3");
    key->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(key->isDefault());
    QSignalSpy clicks(key, &QPushButton::clicked);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modifiers.toInt());
        // The spy gathers clicks over the whole loop; emptying it makes each count belong to one
        // row. ShowRealBox is off here, so an error box raised by a press would only be recorded
        // and could not block the loop.
        clicks.clear();
        QTest::keyClick(key, row.key, row.modifiers);
        EXPECT_EQ(row.presses ? 1 : 0, clicks.count());
    }
}

TEST_F(Form1, EnterInFieldPressesNothing)
{
    auto* edit = Find<QLineEdit>("Edit1");
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, "5");
    // Return in the field must find no default button that it could press.
    for (QPushButton* key : Form.findChildren<QPushButton*>())
        EXPECT_FALSE(key->isDefault()) << key->objectName().toStdString();
    QTest::keyClick(edit, Qt::Key_Return);
    // The text alone proves little, since pressing "＝" on a lone 5 also shows 5. The empty box
    // list and the engine still in its starting state support that no key was pressed.
    EXPECT_EQ("5", edit->text());
    EXPECT_TRUE(TestApp().Boxes.isEmpty());
    EXPECT_EQ(NothingPending, Form.Engine().PendingOp);
    EXPECT_EQ(0.0, Form.Engine().Accumulator);
}

TEST_F(Form1, FieldSelectsAllOnTabNothingOnClick)
{
    Enter({"12", "＋", "3", "＝"});
    auto* edit = Find<QLineEdit>("Edit1");
    // The click on "＝" leaves the focus on Button5, and Edit1 is next in the tab order, so a
    // single Tab enters the field.
    ASSERT_EQ(Find("Button5"), Focused());
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(edit, Focused());
    EXPECT_EQ("15", edit->selectedText());
    QTest::keyClicks(edit, "4");
    EXPECT_EQ("4", edit->text());

    // The focus has to leave the field first, so that it is the mouse click that brings it back.
    Find("Button6")->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit, Focused());
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(Form1, CalculatesByClicks)
{
    struct Row {
        std::vector<const char*> steps;
        const char* display;
    };
    // The third row shows that a result is carried on as its displayed digits: 0.333333333333333 ×
    // 3 gives 0.999999999999999, not 1. In the last row C drops the pending "7 ＋", so the answer
    // is 5 and not 12.
    const Row rows[] = {
        {{"12", "＋", "3", "＝"}, "15"},
        {{"10", "－", "4", "＝"}, "6"},
        {{"1", "÷", "3", "＝", "×", "3", "＝"}, "0.999999999999999"},
        {{"8", "÷", "0", "＝"}, DivisionByZeroText},
        {{"7", "＋", "C", "5", "＝"}, "5"},
    };
    auto* edit = Find<QLineEdit>("Edit1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        // All rows use the same form, so whatever the row before left pending must be cleared.
        Key("C")->click();
        Enter(row.steps);
        EXPECT_EQ(row.display, edit->text().toStdString());
        EXPECT_TRUE(TestApp().Boxes.isEmpty()) << TestApp().Boxes.join('|').toStdString();
    }
}

TEST_F(Form1, ResultTooLongForFieldShowsFromItsFirstCharacter)
{
    // The left part of what the field draws must be the result's first characters: the field
    // drawn with just those characters, which fit, is the reference.
    struct Row {
        std::vector<const char*> steps;
        const char* display;
        const char* start;
    };
    const Row rows[] = {
        {{"0", "－", "12345678.9012345", "＝"}, "-12345678.9012345", "-1234"},
        {{"1", "÷", "3", "＝"}, "0.333333333333333", "0.33"},
    };
    auto* edit = Find<QLineEdit>("Edit1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        Key("C")->click();
        Enter(row.steps);
        ASSERT_EQ(row.display, edit->text().toStdString());
        // Grabbed before the field's text is replaced below to draw the reference.
        const QImage shown = edit->grab().toImage();

        edit->setText(QString::fromUtf8(row.start));
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
        // The cursor stands just after the last character of `start`. Ending the compared strip
        // one pixel before the cursor's centre keeps what follows those characters, and most of
        // the cursor, out of the comparison.
        const int startEnd = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - 1;
        const QImage reference = edit->grab().toImage();
        const QRect startArea(0, 0, startEnd, shown.height());
        EXPECT_TRUE(shown.copy(startArea) == reference.copy(startArea))
            << "the field does not show " << row.start << " first";
    }

    // Typing keeps the cursor, and the view, at the end of what was typed.
    Key("C")->click();
    Enter({"12345678901234567890"});
    EXPECT_EQ(20, edit->cursorPosition());
}

TEST_F(Form1, ErrorByKeyboardShowsBoxAndKeepsState)
{
    // Return presses the focused Button1 while the field is empty. An empty text is not a number,
    // so the conversion fails with "" as the quoted text.
    const TSeenBox seen = SeeErrorBox([&] { QTest::keyClick(Focused(), Qt::Key_Return); });

    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(ExpectedConvertBoxText(""), seen.Text.toStdString());
    // The caption comes from the executable's name; main passes a different name in argv[0] to
    // tell the two apart.
    EXPECT_EQ("Unit1test", seen.Caption);
    EXPECT_EQ(Qt::ApplicationModal, seen.Modality);
    EXPECT_EQ(&Form, seen.Owner);
    EXPECT_EQ(1, seen.Buttons);
    EXPECT_TRUE(seen.HasIcon);

    // The window system hands activation back some time after the box closes, so the test waits
    // for it before it looks at the focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Form));
    EXPECT_TRUE(Form.isEnabled());
    EXPECT_EQ(Find("Button1"), Focused());
    EXPECT_TRUE(Find<QLineEdit>("Edit1")->text().isEmpty());
    EXPECT_EQ(NothingPending, Form.Engine().PendingOp);
    EXPECT_EQ(0.0, Form.Engine().Accumulator);
    EXPECT_EQ(0.0, Form.Engine().Operand);
    EXPECT_EQ(0.0, Form.Engine().LastResult);

    // The loop carries on from that state.
    Enter({"2", "＋", "3", "＝"});
    EXPECT_EQ("5", Find<QLineEdit>("Edit1")->text());
}

// A key pressed through assistive technology while another window is active: the box still
// belongs to the key's window, and the focus goes back there.
TEST_F(Form1, ErrorWhileAnotherWindowIsActiveBelongsToTheKeysWindow)
{
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // With the form known to be inactive, an owner taken from the active window would be `other`,
    // and the check below would catch it. click() works on the key without needing its window to
    // be active.
    ASSERT_FALSE(Form.isActiveWindow());

    const TSeenBox seen = SeeErrorBox([&] { Find<QPushButton>("Button5")->click(); });

    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(&Form, seen.Owner) << "the box belongs to " << (seen.Owner != nullptr ? "another window" : "no window");
}

// What a screen reader says for a text written into the field: a division-by-zero text in words,
// in the user's language; a number as it is.
TEST(SpokenFieldText, SaysTheDivisionByZeroInWords)
{
    ASSERT_TRUE(UntranslatedLocale()) << QLocale::system().name().toStdString();
    const char* const rows[][2] = {
        {"5", "5"},
        {"-1.5E-300", "-1.5E-300"},
        {DivisionByZeroText, "Error: division by zero."},
        {DivisionByZeroTextPlus, "Error: division by zero."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row[1], SpokenFieldText(QString::fromUtf8(row[0])).toStdString());
}

// The field as assistive technology sees it: the calculator's editable text, whose one attribute
// run covers the whole text (Qt's own line edit gives a run of no length). Also for a line edit
// whose interface Qt made before it was presented, as Qt does while a window is built.
TEST(EntryField, IsTheCalculatorsEditableTextToAssistiveTechnology)
{
    TForm1 form;
    QLineEdit madeEarly;
    // This query makes Qt create and keep its stock interface for the line edit. Without it the
    // second field would not cover the case of replacing an interface that already exists.
    ASSERT_NE(QAccessible::queryAccessibleInterface(&madeEarly), nullptr);
    PresentAsEntryField(madeEarly);
    for (QLineEdit* field : {form.findChild<QLineEdit*>("Edit1"), &madeEarly}) {
        ASSERT_NE(field, nullptr);
        SCOPED_TRACE(field == &madeEarly ? "made early" : "the form's");
        field->setText("25");
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(QAccessible::EditableText, told->role());
        EXPECT_EQ("25", told->text(QAccessible::Value));
        ASSERT_NE(told->textInterface(), nullptr);
        // -1 is no valid offset, so a call that leaves these unwritten fails the test. Offset 1
        // lies inside "25", whose run must go from 0 to 2, the end being exclusive.
        int start = -1, end = -1;
        told->textInterface()->attributes(1, &start, &end);
        EXPECT_EQ(0, start);
        EXPECT_EQ(2, end);
    }
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Where Qt has no announcement: the text told is the whole selected text of a child of the focused
// key, where a screen reader speaks it.
TEST_F(Form1, TellsAssistiveTechnologyEachResultAtTheFocusedKey)
{
    struct Row {
        const char* field;
        const char* key;
        const char* told;  // nullptr: nothing new is told
    };
    // The rows continue one another on the same form: 2 ＋ 3 ＝ tells 5, then 1 ÷ 0 ＝ tells the
    // error in words. After an operator key the announcer must keep the text it had.
    const Row rows[] = {
        {"2", "＋", nullptr},
        {"3", "＝", "5"},
        {"1", "÷", nullptr},
        {"0", "＝", "Error: division by zero."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " " + row.key);
        Find<QLineEdit>("Edit1")->setText(QString::fromUtf8(row.field));
        QPushButton* key = Key(QString::fromUtf8(row.key));
        auto* announcer = key->findChild<QWidget*>("Announcer");
        ASSERT_NE(announcer, nullptr);
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(announcer);
        ASSERT_NE(told, nullptr);
        ASSERT_NE(told->textInterface(), nullptr);
        // Every key pressed here has an announcer of its own, so the text to compare with is read
        // from this key's, just before the press.
        const QString before = told->textInterface()->text(0, -1);
        key->setFocus();
        QTest::keyClick(key, Qt::Key_Return);
        const QString text = told->textInterface()->text(0, -1);
        if (row.told == nullptr) {
            EXPECT_EQ(before, text) << "an emptied field is told";
            continue;
        }
        EXPECT_EQ(QString::fromUtf8(row.told), text);
        int start = -1, end = -1;
        told->textInterface()->selection(0, &start, &end);
        EXPECT_EQ(0, start);
        EXPECT_EQ(text.size(), end) << "the text is not selected as a whole";
        // The announcer has to sit directly below the focused key in the accessibility tree, and
        // telling the result must not take the focus from that key.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(key), told->parent());
        EXPECT_EQ(key, Focused()) << "the focus moved";
    }
}
#endif

TEST_F(Form1, ControlsStayPutWhenResized)
{
    std::vector<QRect> before;
    // Geometry is relative to the form, so a control that is anchored or laid out again would
    // differ in the second list. Both lists have the same order as long as no child is added or
    // restacked in between.
    for (QWidget* control : Form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        before.push_back(control->geometry());
    Form.resize(1200, 900);
    std::vector<QRect> after;
    for (QWidget* control : Form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        after.push_back(control->geometry());
    EXPECT_EQ(before, after);
}

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    struct Row {
        int number, numerator, denominator, result;
    };
    // 3 × 1 / 2 is 1.5 and gives 2, -1.5 gives -2, and 176 × 13 / 12 is 190.67 and gives 191. A
    // zero denominator or a result out of range gives -1, which is also a proper result, as for -2
    // × 1 / 3. INT_MAX × INT_MAX / INT_MAX must come out exactly, so the product needs more than
    // 32 bits.
    const Row rows[] = {
        // clang-format off
        {3, 1, 2, 2},       {5, 1, 2, 3},   {-3, 1, 2, -2}, {3, -1, 2, -2}, {3, 1, -2, -2},
        {1, 1, 3, 0},       {2, 1, 3, 1},   {-2, 1, 3, -1}, {176, 13, 12, 191},
        {12, 96, 96, 12},   {12, 120, 96, 15},
        {1, 2, 0, -1},      {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        // The range is symmetric about 0: INT_MIN is refused, -INT_MAX is not.
        {INT_MIN, 1, 1, -1}, {INT_MIN, -1, -1, -1}, {-INT_MAX, 1, 1, -INT_MAX},
        // clang-format on
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.number << " " << row.numerator << " " << row.denominator);
        EXPECT_EQ(row.result, MulDiv(row.number, row.numerator, row.denominator));
    }
}

TEST(ScaledGeometry, ScalesEdgesNotSizes)
{
    struct Row {
        QRect designed;
        int measured;
        QRect scaled;
    };
    // `measured` is relative to 12, which leaves the rectangle unchanged. Sizes are differences of
    // rounded edges: at 16 the width is 289 - 235 = 54, though 41 × 16 / 12 alone would round to
    // 55. This way controls that share an edge in the design, such as Button4 and Button5 at 257,
    // still meet after scaling.
    const Row rows[] = {
        {{176, 88, 41, 25}, 12, {176, 88, 41, 25}},
        // Edges 176, 88, 217, 113 times 13/12: 190.7, 95.3, 235.1, 122.4.
        {{176, 88, 41, 25}, 13, {191, 95, 44, 27}},
        // Times 16/12: 234.7, 117.3, 289.3, 150.7.
        {{176, 88, 41, 25}, 16, {235, 117, 54, 34}},
        // Times 11/12: 229.2, 58.7, 241.1, 77.
        {{250, 64, 13, 20}, 11, {229, 59, 12, 18}},
        // Times 10/12: 2.5, 5, 7.5, 15; halves round up.
        {{3, 6, 6, 12}, 10, {3, 5, 5, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.measured);
        EXPECT_EQ(row.scaled, ScaledGeometry(row.designed, row.measured));
    }
}

TEST(PositionOnScreen, KeepsAFittingWindowAndMovesAnotherJustEnough)
{
    struct Row {
        const char* what;
        QRect available;
        QPoint position;
    };
    const QRect window = DesignedOuterGeometry;  // 244,205 699×483: right edge 942, bottom 687
    // The window covers x from 244 up to but not including 943, so a width of 942 moves it left by
    // one. A height of 600 gives 600 - 483 = 117. Where the window is larger than the area, the
    // area's left or top edge wins: 640 - 699 would be -59, so x becomes 0, while y is 512 - 483 =
    // 29. Areas may start at negative coordinates, as in the last row, where x is 0 - 699.
    const Row rows[] = {
        {"fits", {0, 0, 1024, 768}, {244, 205}},
        {"fits exactly", {244, 205, 699, 483}, {244, 205}},
        {"a panel on the left", {300, 0, 1000, 768}, {300, 205}},
        {"a panel on top", {0, 240, 1024, 768}, {244, 240}},
        {"too narrow by one", {0, 0, 942, 768}, {243, 205}},
        {"too low", {0, 0, 1024, 600}, {244, 117}},
        {"a scale factor of 2 on 1280×1024", {0, 0, 640, 512}, {0, 29}},
        {"smaller than the window", {0, 0, 320, 240}, {0, 0}},
        {"smaller, away from the origin", {1024, 30, 320, 240}, {1024, 30}},
        {"to the left of the window", {-800, 0, 800, 600}, {-699, 117}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.position, PositionOnScreen(window, row.available));
    }
}

}  // namespace
