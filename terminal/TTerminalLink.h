#pragma once
// A listener on a terminal's events; any of them may be left empty.

#include <QByteArray>
#include <QString>

#include <functional>

class TTerminal;

struct TTerminalLink {
    std::function<void(TTerminal* sender)> OnOpen;
    std::function<void(TTerminal* sender)> OnClose;
    std::function<void(TTerminal* sender, const QString& text)> OnError;
    std::function<void(TTerminal* sender, const QByteArray& data)> OnData;
    // The terminal's owner asked every running exchange to stop; reason says why.
    std::function<void(TTerminal* sender, const QString& reason)> OnAbort;
};
