/*
 * Runs the given work, turns a thrown Failure or std::exception into text, and hands that text to
 * the prompts; run adds the busy state around it, report does not.
 */
#include "ui/main/BusyBracket.h"

#include "base/Failure.h"
#include "ui/main/Prompts.h"

#include <optional>

namespace {

std::optional<QString> failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Failure& failure) {
        return failure.message();
    } catch (const std::exception& failure) {
        return QString::fromLocal8Bit(failure.what());
    }
    return std::nullopt;
}

} // namespace

BusyBracket::BusyBracket(Prompts& prompts, QObject* parent)
    : QObject(parent)
    , FPrompts(prompts)
{
}

bool BusyBracket::run(const std::function<void()>& work)
{
    // Restoring the former value rather than false keeps nesting right: an inner run finds true,
    // so its closing busyChanged still says true until the outer one ends.
    const bool wasBusy = FBusy;
    FBusy = true;
    emit busyChanged(true);
    const std::optional<QString> failure = failureOf(work);
    FBusy = wasBusy;
    emit busyChanged(FBusy);
    // Shown after the bracket has ended, with the actions enabled again.
    if (failure)
        FPrompts.showFailure(*failure);
    return !failure;
}

bool BusyBracket::report(const std::function<void()>& work)
{
    const std::optional<QString> failure = failureOf(work);
    if (failure)
        FPrompts.showFailure(*failure);
    return !failure;
}
