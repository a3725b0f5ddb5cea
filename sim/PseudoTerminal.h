#pragma once
// A raw pseudo-terminal pair: the simulator talks on the master, the program under test opens
// the slave device. One slave descriptor stays open here so that the master never sees a hang-up
// while the program under test has the device closed.

#include <QString>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Throws std::runtime_error with the system's message.
    void open();
    // Closing the master is a hang-up for whoever has the slave open.
    void close();

    // Bytes written by us that the program under test has not read yet; a hang-up drops them.
    int unreadBytes() const;

    bool isOpen() const { return FMaster >= 0; }
    int masterFd() const { return FMaster; }
    QString slavePath() const { return FSlavePath; }

private:
    int FMaster = -1;
    int FHeldSlave = -1;
    QString FSlavePath;
};
