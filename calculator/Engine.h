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

// The codes PendingOp holds: the operation that the next operator key or "＝" applies.
inline constexpr double NothingPending = 1.0;
inline constexpr double AddPending = 2.0;
inline constexpr double SubtractPending = 3.0;
inline constexpr double MultiplyPending = 4.0;
inline constexpr double DividePending = 5.0;

// The calculator: four numbers of state and the actions of the six keys, executed immediately
// from left to right. Each action catches nothing: an error leaves it at the point where it
// arose, with every field as the action had left it by then.
class TEngine {
public:
    explicit TEngine(TDisplay& display) : Display(display) {}

    double Accumulator = 0.0;
    double Operand = 0.0;
    double LastResult = 0.0;
    double PendingOp = NothingPending;

    void Button1Click();  // ＋
    void Button2Click();  // －
    void Button3Click();  // ×
    void Button4Click();  // ÷
    void Button5Click();  // ＝
    void Button6Click();  // C

private:
    void OperatorKey(double code, const char* zeroDivisionText);
    bool ReadAndApply(const char* zeroDivisionText);
    void ReadInto(double& field);
    bool ApplyPending(const char* zeroDivisionText);

    TDisplay& Display;
};
