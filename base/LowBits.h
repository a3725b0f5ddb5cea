#pragma once
// Numbers are stored in the width of their record field, keeping the low-order bits.

#include <QtGlobal>

#include <cstring>
#include <type_traits>

// Fields of the packed record sit at any address; a member pointer does not carry that, so
// they are copied bytewise rather than loaded as aligned values.
template <typename Record, typename T>
T fieldValue(const Record& record, T Record::*field)
{
    T value;
    std::memcpy(&value, &(record.*field), sizeof value);
    return value;
}

template <typename Record, typename T>
void setFieldValue(Record& record, T Record::*field, T value)
{
    std::memcpy(&(record.*field), &value, sizeof value);
}

template <typename T>
T lowBits(qint64 value)
{
    const auto bits = static_cast<std::make_unsigned_t<T>>(static_cast<quint64>(value));
    T result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}
