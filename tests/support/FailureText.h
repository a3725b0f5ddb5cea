#pragma once
// The message of the failure an action raises, or an empty text when it raises none.

#include "base/Failure.h"

#include <QString>

template <typename Action>
QString failureText(Action&& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return {};
}
