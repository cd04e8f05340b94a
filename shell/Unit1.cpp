#include "shell/Unit1.h"

#include "shell/Accessibility.h"
#include "shell/Application.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The layout is drawn for ＭＳ Ｐゴシック at a character height of 12 pixels on a 96-dpi screen,
// where "0" measures 12 pixels.
constexpr int DesignFontPixels = 12;
constexpr int DesignDpi = 96;
constexpr int DesignTextHeight = 12;
// The free proportional Japanese Gothic face that stands in for it, asked for by its own name: a
// family that fontconfig lacks costs a fallback search of several milliseconds before the window
// shows and again at its first paint.
constexpr char SubstituteFontFamily[] = "IPAPGothic";

// The window's stored position; its outer size is Unit1.ui's.
constexpr QPoint DesignedPosition(244, 205);

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    DesignedOuterSize = size();
    // The stored position, unless the window would then reach past the available area of the
    // screen there: a small screen or a large scale factor would put the field and the keys out
    // of reach.
    const QScreen* screen = QGuiApplication::screenAt(DesignedPosition);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    move(screen != nullptr ? PositionOnScreen(QRect(DesignedPosition, DesignedOuterSize), screen->availableGeometry())
                           : DesignedPosition);
    UseWindowFont();
    PresentAsEntryField(*Edit1);
    TellFocusBeforeCaret(*Edit1);
    for (QPushButton* key : {Button1, Button2, Button3, Button4, Button5, Button6}) {
        key->installEventFilter(this);
        MakeAnnouncingKey(*key);
    }
    // The focus starts on the first control in Unit1.ui's tab order: the design names no other.
    Button1->setFocus(Qt::ActiveWindowFocusReason);
}

AnsiString TForm1::Text() const { return Edit1->text().toStdString(); }

void TForm1::SetText(const AnsiString& text)
{
    // An edit control shows a text that is set from its first character; QLineEdit would scroll
    // to the cursor it leaves at the end, hiding the start of a long number behind the border.
    Edit1->setText(QString::fromStdString(text));
    Edit1->setCursorPosition(0);
    // A result or a division-by-zero text; an operator key or C empties the field, which is not
    // worth hearing.
    if (!text.empty())
        Announce(Edit1->text());
}

void TForm1::Announce(const QString& text)
{
    // The screen reader follows the focus: from the focused key, or from the acting key when the
    // key was pressed without the focus (through assistive technology).
    QWidget* key = focusWidget();
    if (key == nullptr || key == Edit1)
        key = ActingKey;
    if (key != nullptr)
        AnnounceFromKey(*key, text);
}

void TForm1::Button1Click() { Run(&TEngine::Button1Click); }
void TForm1::Button2Click() { Run(&TEngine::Button2Click); }
void TForm1::Button3Click() { Run(&TEngine::Button3Click); }
void TForm1::Button4Click() { Run(&TEngine::Button4Click); }
void TForm1::Button5Click() { Run(&TEngine::Button5Click); }
void TForm1::Button6Click() { Run(&TEngine::Button6Click); }

void TForm1::Run(void (TEngine::*action)())
{
    // Qt lets no exception cross a slot: the error stops here and the event loop goes on.
    ActingKey = qobject_cast<QWidget*>(sender());
    try {
        (FormEngine.*action)();
    } catch (const std::exception& error) {
        TApplication::Instance()->HandleException(error, this);
    }
    ActingKey = nullptr;
}

void TForm1::UseWindowFont()
{
    // 1. The design face's substitute, its height scaled to the screen's dpi.
    QFont font(QString::fromUtf8(SubstituteFontFamily));
    font.setPixelSize(MulDiv(DesignFontPixels, logicalDpiY(), DesignDpi));
    setFont(font);

    // 2. When "0" does not measure as designed, every control's edges scale with it.
    const int measured = QFontMetrics(font, this).size(Qt::TextSingleLine, QStringLiteral("0")).height();
    if (measured != DesignTextHeight) {
        for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            control->setGeometry(ScaledGeometry(control->geometry(), measured));
    }

    // 3. The note sizes itself to its text.
    Label1->adjustSize();
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        if (!OuterSizeFitted && isWindow())
            FitOuterSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm1::FitOuterSize()
{
    // The stored size includes the frame, which is known only once a window manager has drawn
    // one; without a frame the client area already has the stored size.
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        return;
    OuterSizeFitted = true;
    resize(DesignedOuterSize - frame);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Enter presses the focused key only with neither Shift, Ctrl nor Alt held.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t{number} * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    if (2 * std::llabs(remainder) >= std::llabs(denominator))
        quotient += (product < 0) == (denominator < 0) ? 1 : -1;
    if (quotient > INT32_MAX || quotient < -INT32_MAX)
        return -1;
    return static_cast<int>(quotient);
}

QRect ScaledGeometry(const QRect& designed, int measuredHeight)
{
    const int left = MulDiv(designed.x(), measuredHeight, DesignTextHeight);
    const int top = MulDiv(designed.y(), measuredHeight, DesignTextHeight);
    const int right = MulDiv(designed.x() + designed.width(), measuredHeight, DesignTextHeight);
    const int bottom = MulDiv(designed.y() + designed.height(), measuredHeight, DesignTextHeight);
    return QRect(left, top, right - left, bottom - top);
}

QPoint PositionOnScreen(const QRect& window, const QRect& available)
{
    // Right and bottom edges first, so that where the window is larger than the area its
    // top-left corner wins.
    QPoint position = window.topLeft();
    position.setX(std::max(std::min(position.x(), available.right() + 1 - window.width()), available.left()));
    position.setY(std::max(std::min(position.y(), available.bottom() + 1 - window.height()), available.top()));
    return position;
}
