// The start-up baseline: the calculator's form as Unit1.ui lays it out (controls, captions,
// geometry), in the design face's substitute, and nothing behind it: no engine, no accessibility,
// no error handler.
#include "ui_Unit1.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace {

// The form's keys are bound by name to these slots, which here do nothing.
class TBareForm : public QWidget, private Ui::TForm1 {
    Q_OBJECT

public:
    TBareForm()
    {
        setupUi(this);
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPixelSize(12);
        setFont(font);
    }

private slots:
    void Button1Click() {}
    void Button2Click() {}
    void Button3Click() {}
    void Button4Click() {}
    void Button5Click() {}
    void Button6Click() {}
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TBareForm window;
    window.show();
    return application.exec();
}

#include "BareWindow.moc"
