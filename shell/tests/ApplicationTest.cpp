#include "shell/Application.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/Engine.h"
#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"
#include "calculator/Texts.h"
#include "shell/tests/TestApplication.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <clocale>
#include <new>
#include <stdexcept>
#include <string>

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
        // clang-format off
        {"/opt/\xc9" "CRAN.bin", "\uFFFDcran"},
        {"/opt/CAF\xc9.Old", "Caf\uFFFD"},
        {"/opt/\xff\xfe" "AB", "\uFFFD\uFFFDab"},
        // clang-format on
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

}  // namespace
