#pragma once

#include "calculator/Errors.h"

// What the engine needs of the display: read its whole text, replace its whole text.
class TDisplay {
public:
    virtual AnsiString Text() const = 0;
    virtual void SetText(const AnsiString& text) = 0;

protected:
    ~TDisplay() = default;
};

// The calculator: four numbers of state and the actions of the six keys, executed immediately
// from left to right. PendingOp is 1.0 (nothing pending), 2.0 add, 3.0 subtract, 4.0 multiply
// or 5.0 divide. Each action throws only errors derived from Exception, after which the state
// is as the action left it when the error arose.
class TEngine {
public:
    explicit TEngine(TDisplay& display) : Display(display) {}

    double Accumulator = 0.0;
    double Operand = 0.0;
    double LastResult = 0.0;
    double PendingOp = 1.0;

    void Button1Click();  // ＋
    void Button2Click();  // －
    void Button3Click();  // ×
    void Button4Click();  // ÷
    void Button5Click();  // ＝
    void Button6Click();  // C

private:
    void OperatorKey(double code, const char* zeroDivisionText);
    void ReadInto(double& field);
    bool ApplyPending(const char* zeroDivisionText);

    TDisplay& Display;
};
