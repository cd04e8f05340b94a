#include "calculator/PowerOfTen.h"

#include "calculator/FloatEnv.h"

#include <cassert>

Extended ScaleByPowerOfTen(Extended x, int k)
{
    assert(k < PowerOfTenLimit);
    if (k == 0)
        return x;
    if (k <= -PowerOfTenLimit)
        return Extended{};
    // k = 512 m + 32 j + i: one factor from each table, applied in the order F1, F2, F3.
    const bool divide = k < 0;
    const int n = divide ? -k : k;
    const auto apply = [divide](Extended value, const Extended& factor) {
        return divide ? Divide(value, factor) : Multiply(value, factor);
    };
    x = apply(x, F1[n % 32]);
    if ((n / 32) % 16 != 0)
        x = apply(x, F2[(n / 32) % 16]);
    if (n / 512 != 0)
        x = apply(x, F3[n / 512]);
    return x;
}
