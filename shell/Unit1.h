#pragma once

#include "calculator/Engine.h"

#include "ui_Unit1.h"

#include <QSize>
#include <QWidget>

class QPoint;
class QRect;

// The main window: the controls of Unit1.ui, each key's click bound by name to its action of
// the one engine it owns, which reads and writes Edit1's text as the display.
class TForm1 : public QWidget, private Ui::TForm1, private TDisplay {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The engine the keys act on, with the calculator's four fields.
    const TEngine& Engine() const { return FormEngine; }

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
    // The engine's display: Edit1's text as UTF-8 bytes.
    AnsiString Text() const override;
    void SetText(const AnsiString& text) override;

    // Runs a key action; an error it raises goes to the application's error handler.
    void Run(void (TEngine::*action)());
    // Has a screen reader speak `text`, which a key has written into the field.
    void Announce(const QString& text);
    void UseWindowFont();
    void FitOuterSize();

    TEngine FormEngine{*this};
    // The key whose action is running.
    QWidget* ActingKey = nullptr;
    QSize DesignedOuterSize;
    bool OuterSizeFitted = false;
};

// number × numerator / denominator, computed in 64 bits and rounded to the nearest integer,
// halves away from zero. Returns -1 when the denominator is 0 or the result's magnitude exceeds
// INT_MAX, so INT_MIN is refused too: a result and its negation are accepted or refused alike,
// whichever operand carries the sign.
int MulDiv(int number, int numerator, int denominator);

// A control's designed geometry for a window font whose "0" measures `measuredHeight` pixels
// instead of 12: each edge scaled by MulDiv, the size following from the edges.
QRect ScaledGeometry(const QRect& designed, int measuredHeight);

// Where a window whose outer rectangle is `window` goes in a screen's `available` area: where it
// is when it fits there; otherwise moved just enough to fit, or, where it is wider or higher than
// the area, with its left or top edge on the area's.
QPoint PositionOnScreen(const QRect& window, const QRect& available);
