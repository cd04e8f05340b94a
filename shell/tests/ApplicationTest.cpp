#include "shell/Application.h"

#include "calculator/Engine.h"
#include "calculator/FloatEnv.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "shell/tests/TestApplication.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(TitleFromExecutablePath, CutsAtFirstDotAndLowersAfterFirstCharacter)
{
    struct Row {
        const char* path;
        const char* title;
    };
    const Row rows[] = {
        {"/opt/bin/SAMPLE.EXE", "Sample"},
        {"/opt/bin/calc.old.exe", "calc"},
        {"/opt/bin/Calc.EXE", "Calc"},
        {"/usr/bin/calculator", "calculator"},
        {"/home/a.b/CALC", "Calc"},
        {"/opt/.hidden", ""},
        {"/opt/ÉCRAN.bin", "Écran"},
        {"/opt/ÄÖÜ", "Äöü"},
        {"/opt/電卓ＡＢ.exe", "電卓ａｂ"},
        // U+10400 and its lower case U+10428 each take two UTF-16 units.
        {"/opt/\U00010400\U00010400", "\U00010400\U00010428"},
        // Nothing before the first ".": an empty title.
        {"/opt/.calc", ""},
        {"/opt/...", ""},
        // Bytes that are not UTF-8 are decoded as file names are, then cut and lowered.
        {"/opt/\xc9" "CRAN.bin", "\uFFFDcran"},
        {"/opt/CAF\xc9.Old", "Caf\uFFFD"},
        {"/opt/\xff\xfe" "AB", "\uFFFD\uFFFDab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.title, TitleFromExecutablePath(row.path).toStdString());
    }
}

TEST(TitleFromExecutablePath, KeepsAtMost255BytesOfWholeCharacters)
{
    struct Row {
        std::string name;
        std::string title;
    };
    const std::string a254(254, 'a');
    const Row rows[] = {
        {std::string(300, 'a'), std::string(255, 'a')},
        {a254 + "b", a254 + "b"},
        // A character of 3 or 4 bytes that would cross the limit is left out whole.
        {a254 + "電", a254},
        {std::string(252, 'a') + "\U00010428", std::string(252, 'a')},
        {std::string(251, 'a') + "\U00010428", std::string(251, 'a') + "\U00010428"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.size());
        const std::string title = TitleFromExecutablePath(QByteArray::fromStdString("/opt/" + row.name)).toStdString();
        EXPECT_EQ(row.title, title);
    }
}

TEST(TApplication, TitleComesFromExecutableNotArgv)
{
    // The test main passes argv[0] = "/nowhere/OTHER.NAME"; this executable is ApplicationTest.
    EXPECT_EQ("Applicationtest", TestApp().Title().toStdString());
}

TEST(ErrorBoxText, AppendsFullStopAfterCharactersAboveIt)
{
    struct Row {
        const char* message;
        const char* text;
    };
    const Row rows[] = {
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.text, ErrorBoxText(row.message));
    }
}

class HandleException : public testing::Test {
protected:
    void SetUp() override
    {
        TestApp().Boxes.clear();
        FloatFlags flags;
        flags.Raise(FloatCondition::Overflow);
        SetFloatEnvironment(ScanControlWord, flags);
    }

    void ExpectEnvironmentReset()
    {
        EXPECT_EQ(StandardControlWord, ControlWord());
        EXPECT_EQ(FloatFlags{}, StatusFlags());
    }
};

TEST_F(HandleException, ShowsMessageWithFullStopAndResetsEnvironment)
{
    TestApp().HandleException(EOverflow(OverflowMessage));
    ExpectEnvironmentReset();
    EXPECT_EQ(QStringList{QString::fromUtf8(OverflowMessage) + '.'}, TestApp().Boxes);
}

TEST_F(HandleException, DropsAbortSilently)
{
    TestApp().HandleException(EAbort("ignored"));
    ExpectEnvironmentReset();
    EXPECT_TRUE(TestApp().Boxes.isEmpty());
}

TEST_F(HandleException, ShowsOtherStandardErrors)
{
    TestApp().HandleException(std::runtime_error("out of memory"));
    EXPECT_EQ(QStringList{"out of memory."}, TestApp().Boxes);
}

// A control that holds the mouse would keep it while the box is open, so that the box could not
// be clicked; the handler takes it back first, also for an error it shows nothing for.
TEST_F(HandleException, ReleasesTheMouseGrab)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const EAbort abort("ignored");
    const std::runtime_error shown("shown");
    const std::exception* const errors[] = {&abort, &shown};
    for (const std::exception* error : errors) {
        SCOPED_TRACE(error->what());
        window.grabMouse();
        ASSERT_EQ(&window, QWidget::mouseGrabber());
        TestApp().HandleException(*error);
        EXPECT_EQ(nullptr, QWidget::mouseGrabber());
    }
}

// A key action catches nothing: an error that is not the calculator's own (here a failed
// allocation) reaches the handler as it is, and the box shows its text.
TEST_F(HandleException, ShowsAForeignErrorFromAKeyActionByItsText)
{
    struct TFailingDisplay : TDisplay {
        AnsiString Text() const override { throw std::bad_alloc(); }
        void SetText(const AnsiString&) override {}
    } display;
    TEngine engine(display);
    try {
        engine.Button1Click();
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::exception& error) {
        TestApp().HandleException(error);
    }
    ExpectEnvironmentReset();
    EXPECT_EQ(QStringList{QString::fromUtf8(std::bad_alloc().what()) + '.'}, TestApp().Boxes);
    EXPECT_EQ(NothingPending, engine.PendingOp);
}

// A locale change with LC_ALL set; the locale, LC_ALL and the separator are put back afterwards,
// for the tests that run after it in the same process.
class LocaleChange : public testing::Test {
protected:
    void TearDown() override
    {
        if (HadLcAll)
            qputenv("LC_ALL", SavedLcAll);
        else
            qunsetenv("LC_ALL");
        std::setlocale(LC_NUMERIC, SavedNumeric.c_str());
        SetDecimalSeparator(SavedSeparator);
    }

    const bool HadLcAll = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray SavedLcAll = qgetenv("LC_ALL");
    const std::string SavedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    const char SavedSeparator = DecimalSeparator();
};

TEST_F(LocaleChange, ReReadsDecimalSeparator)
{
    qputenv("LC_ALL", "C.UTF-8");
    SetDecimalSeparator(',');
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&TestApp(), &change);
    EXPECT_EQ('.', DecimalSeparator());
}

TEST(ErrorBox, KeepsWholeLongTextOnScreen)
{
    // The conversion error for a field filled to its 32,767-character limit.
    const AnsiString field(32767, '7');
    const AnsiString message = "'" + field + ConvertErrorSuffix;
    const TSeenBox seen = SeeErrorBox([&] { TestApp().HandleException(EConvertError(message)); });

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
            const AnsiString message = "'" + AnsiString(static_cast<std::size_t>(length), '7') + ConvertErrorSuffix;
            const TSeenBox seen = SeeErrorBox([&] { TestApp().HandleException(EConvertError(message)); });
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

// Where each cursor position of a laid-out block lies on its line.
std::vector<qreal> CursorXs(const QTextBlock& block)
{
    std::vector<qreal> xs;
    for (int i = 0; i <= block.length() - 1; ++i)
        xs.push_back(block.layout()->lineForTextPosition(i).cursorToX(i));
    return xs;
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
    const QString suffix = QString::fromUtf8(ConvertErrorSuffix) + '.';
    for (const char* field : fields) {
        SCOPED_TRACE(testing::PrintToString(std::string(field)));
        AnsiString message;
        std::vector<qreal> first, last;
        qsizetype suffixAt = -1;
        QString described, named;
        const auto convert = [&] {
            try {
                DisplayTextToNumber(field);
            } catch (const EConvertError& error) {
                message = error.Message();
                TestApp().HandleException(error);
            }
        };
        WhileErrorBoxOpen(convert, [&](QDialog& box) {
            described = box.accessibleDescription();
            const auto* body = box.findChild<QTextEdit*>();
            ASSERT_NE(body, nullptr);
            named = body->accessibleName();
            first = CursorXs(body->document()->firstBlock());
            const QTextBlock lastBlock = body->document()->lastBlock();
            suffixAt = lastBlock.text().lastIndexOf(suffix);
            last = CursorXs(lastBlock);
        });
        // The message is the field's text as it stands; the box speaks it unchanged.
        EXPECT_EQ("'" + std::string(field) + ConvertErrorSuffix, message);
        EXPECT_EQ(QString::fromStdString(message) + '.', described);
        EXPECT_EQ(described, named);

        // Drawn, the opening quote stands left of everything on its line, and the rest of the
        // sentence, from the closing quote on, right of everything on its own, left to right.
        ASSERT_FALSE(first.empty());
        ASSERT_GE(suffixAt, 0);
        EXPECT_EQ(first[0], *std::min_element(first.begin(), first.end()));
        const auto sentence = last.begin() + suffixAt;
        EXPECT_EQ(*sentence, *std::max_element(last.begin(), sentence + 1));
        EXPECT_TRUE(std::adjacent_find(sentence, last.end(), std::greater_equal<>()) == last.end())
            << "the sentence is not drawn left to right";
    }
}

}  // namespace
