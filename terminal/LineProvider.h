#pragma once
// A line a program brings along rather than finds on the machine (the demo controller): it
// is started before the terminal opens it. The programs hand one to PortChoice, so that the
// layers below them know nothing of what runs it.

#include <QString>

#include <functional>
#include <memory>

class LineProvider {
public:
    virtual ~LineProvider() = default;

    // How the programs name the line where they would name a serial port.
    virtual QString portName() const = 0;
    // Starts the line unless it runs; returns the device to open. Raises Failure.
    virtual QString start() = 0;
    // Empty until started.
    virtual QString devicePath() const = 0;
    // Puts the line's controller back as it was first seeded. Raises Failure.
    virtual void reset() = 0;
};

using LineProviderFactory = std::function<std::unique_ptr<LineProvider>()>;
