#include "shell/Application.h"

#include "calculator/FloatEnv.h"
#include "calculator/TextToNumber.h"
#include "shell/icons/Calculator.xpm"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <clocale>

namespace {

// The error box: the error icon, the text and a single OK button. The text wraps anywhere and
// scrolls beyond half the screen, so a message of any length keeps its whole text on the screen.
class TErrorBox : public QDialog {
public:
    TErrorBox(const QString& caption, const QString& text, QScreen* screen)
    {
        // A title and a close button, as a message box has; no minimise or maximise.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);

        auto* icon = new QLabel;
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
        icon->setAlignment(Qt::AlignTop);

        auto* body = new QTextEdit;
        body->setReadOnly(true);
        body->setPlainText(text);
        body->setFrameShape(QFrame::NoFrame);
        body->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        body->setFocusPolicy(Qt::ClickFocus);
        body->viewport()->setAutoFillBackground(false);
        FitText(*body, text, screen->availableGeometry().size() / 2);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        buttons->setCenterButtons(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(body);
        auto* column = new QVBoxLayout(this);
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addLayout(row);
        column->addWidget(buttons);
        buttons->button(QDialogButtonBox::Ok)->setFocus();

        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }

private:
    // Sizes the text to its longest line and its wrapped height, each at most `limit`.
    static void FitText(QTextEdit& body, const QString& text, QSize limit)
    {
        const QFontMetrics metrics(body.font());
        const int margins = 2 * static_cast<int>(body.document()->documentMargin()) + 2;
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const int width = std::min(widest + margins, limit.width());
        body.document()->setTextWidth(width);
        const int height = static_cast<int>(body.document()->size().height()) + 2;
        if (height <= limit.height()) {
            body.setFixedSize(width, height);
            return;
        }
        body.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        body.setFixedSize(width + body.verticalScrollBar()->sizeHint().width(), limit.height());
    }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // 1. The floating-point environment, 2. the decimal separator from the user's regional
    // settings, 3. the title, 4. the icon that every window of the program shows.
    ResetFloatingPoint();
    std::setlocale(LC_NUMERIC, "");
    ReadDecimalSeparator();
    AppTitle = TitleFromExecutablePath(applicationFilePath());
    // Read from the compiled-in XPM: a file would make Qt load every image-format plugin first.
    setWindowIcon(QIcon(QPixmap(Calculator)));
}

TApplication* TApplication::Instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::HandleException(const std::exception& error)
{
    ResetFloatingPoint();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (dynamic_cast<const EAbort*>(&error) != nullptr)
        return;
    const auto* exception = dynamic_cast<const Exception*>(&error);
    const AnsiString message = exception != nullptr ? exception->Message() : AnsiString(error.what());
    ShowErrorBox(QString::fromStdString(ErrorBoxText(message)));
}

bool TApplication::event(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) {
        std::setlocale(LC_NUMERIC, "");
        ReadDecimalSeparator();
    }
    return QApplication::event(event);
}

void TApplication::ShowErrorBox(const QString& text)
{
    // The box belongs to the application, not to a window; it blocks every window while shown
    // and hands the focus back to the window and control that had it.
    const QPointer<QWidget> active = activeWindow();
    const QPointer<QWidget> focus = active != nullptr ? active->focusWidget() : nullptr;
    QScreen* screen = active != nullptr ? active->screen() : primaryScreen();

    TErrorBox box(AppTitle, text, screen);
    box.exec();

    if (active != nullptr) {
        active->activateWindow();
        if (focus != nullptr)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

QString TitleFromExecutablePath(const QString& path)
{
    // 1. The name without its directory.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // 2. Cut at the first ".".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // 3. Lower case after the first character, which may take two UTF-16 units.
    qsizetype first = std::min<qsizetype>(1, name.size());
    if (name.size() >= 2 && name[0].isHighSurrogate() && name[1].isLowSurrogate())
        first = 2;
    return name.left(first) + name.mid(first).toLower();
}

AnsiString ErrorBoxText(const AnsiString& message)
{
    // A UTF-8 character of more than one byte ends in a byte of at least 0x80, so it sorts
    // after "." as a whole; a one-byte character sorts after it when its byte is above 0x2E.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + '.';
    return message;
}
