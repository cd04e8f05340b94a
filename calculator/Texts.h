#pragma once

// The calculator's own texts, UTF-8, exactly as the user sees them.

// The conversion error is "'", the field text, then this.
inline constexpr char ConvertErrorSuffix[] = "' は浮動小数点数ではありません";
inline constexpr char InvalidOpMessage[] = "不正な浮動小数点数演算命令";
inline constexpr char ZeroDivideMessage[] = "0 による浮動小数点数除算";
inline constexpr char OverflowMessage[] = "浮動小数点数のオーバーフロー";
inline constexpr char UnderflowMessage[] = "浮動小数点数のアンダーフロー";

// Division by zero on "＋": two ASCII spaces after ERROR.
inline constexpr char DivisionByZeroTextPlus[] = "ERROR  ！ドアホ！";
// Division by zero on the other keys: an ASCII space and an ideographic space (U+3000).
inline constexpr char DivisionByZeroText[] = "ERROR \u3000！ドアホ！";
