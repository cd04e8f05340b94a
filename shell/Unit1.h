#pragma once

#include "calculator/Engine.h"

#include "ui_Unit1.h"

#include <QSize>
#include <QWidget>

class QLineEdit;
class QRect;

// The engine's display over Edit1: its text as UTF-8 bytes.
class TEditDisplay final : public TDisplay {
public:
    QLineEdit* Edit = nullptr;

    AnsiString Text() const override;
    void SetText(const AnsiString& text) override;
};

// The main window: the controls of Unit1.ui, each key's click bound by name to its action of
// the one engine it owns.
class TForm1 : public QWidget, private Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The calculator state the keys act on.
    const TEngine& State() const { return Calculator; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

private:
    // Runs a key action; an error it raises goes to the application's error handler.
    void Run(void (TEngine::*action)());
    void UseWindowFont();
    void FitOuterSize();

    TEditDisplay Display;
    TEngine Calculator{Display};
    QSize DesignedOuterSize;
    bool OuterSizeFitted = false;
};

// number × numerator / denominator, computed in 64 bits and rounded to the nearest integer,
// halves away from zero. Returns -1 when the denominator is 0 or the result leaves the int range.
int MulDiv(int number, int numerator, int denominator);

// A control's designed geometry for a window font whose "0" measures `measuredHeight` pixels
// instead of 12: each edge scaled by MulDiv, the size following from the edges.
QRect ScaledGeometry(const QRect& designed, int measuredHeight);
