#pragma once
// Numbers are stored in the width of their record field, keeping the low-order bits.

#include <QtGlobal>

#include <cstring>
#include <type_traits>

template <typename T>
T lowBits(qint64 value)
{
    const auto bits = static_cast<std::make_unsigned_t<T>>(static_cast<quint64>(value));
    T result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}
