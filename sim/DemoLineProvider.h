#pragma once
// The demo controller as the line the two programs hand to their port choice. Header-only,
// so that the simulator library needs no terminal/ and station/ no simulator.

#include "base/Failure.h"
#include "sim/DemoController.h"
#include "terminal/LineProvider.h"

#include <exception>

class DemoLineProvider : public LineProvider {
public:
    // A factory for PortChoice; the demo keeps its station in stateDir between runs.
    static LineProviderFactory factory(const QString& stateDir)
    {
        return [stateDir] { return std::unique_ptr<LineProvider>(new DemoLineProvider(stateDir)); };
    }

    explicit DemoLineProvider(const QString& stateDir)
        : FDemo(stateDir)
    {
    }

    QString portName() const override { return DemoController::portName(); }
    QString start() override
    {
        QString device;
        asFailure([this, &device] { device = FDemo.start(); });
        return device;
    }
    QString devicePath() const override { return FDemo.devicePath(); }
    void reset() override
    {
        asFailure([this] { FDemo.reset(); });
    }

private:
    // The simulator raises plain exceptions; the programs show Failures.
    template <typename Work>
    static void asFailure(const Work& work)
    {
        try {
            work();
        } catch (const Failure&) {
            throw;
        } catch (const std::exception& failure) {
            throw Failure(QString::fromUtf8(failure.what()));
        }
    }

    DemoController FDemo;
};
