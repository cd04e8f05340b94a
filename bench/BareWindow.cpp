// The start-up baseline: a Qt Widgets window with the calculator's controls, captions, font and
// geometry, and nothing behind them.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    window.setFont(font);
    window.move(244, 205);
    window.resize(699, 483);

    auto* label = new QLabel(QStringLiteral("注意　電卓として使用する事"), &window);
    label->setGeometry(168, 184, 143, 12);
    const struct {
        const char* Caption;
        int Left, Top, Width, Height;
    } keys[] = {
        {"＋", 176, 88, 41, 25}, {"－", 216, 88, 41, 25}, {"×", 176, 112, 41, 25},
        {"÷", 216, 112, 41, 25}, {"＝", 257, 88, 31, 73},
    };
    for (const auto& key : keys) {
        auto* button = new QPushButton(QString::fromUtf8(key.Caption), &window);
        button->setGeometry(key.Left, key.Top, key.Width, key.Height);
    }
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(176, 64, 113, 20);
    auto* clear = new QPushButton(QStringLiteral("C"), &window);
    clear->setGeometry(176, 136, 81, 25);

    window.show();
    return application.exec();
}
