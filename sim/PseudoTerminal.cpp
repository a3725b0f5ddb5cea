/*
 * Opens a raw pty pair and keeps both descriptors until close(), which sets them back to -1 so
 * that a second close does nothing. open() may be repeated: it drops the old pair first and, when
 * a step fails, leaves the object closed.
 */
#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what)
{
    // Reads errno, so it must be called straight after the failing call.
    throw std::runtime_error(std::string("pseudo-terminal: ") + what + ": " + std::strerror(errno));
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    close();
}

void PseudoTerminal::open()
{
    close();
    FMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (FMaster < 0)
        fail("posix_openpt");
    try {
        if (fcntl(FMaster, F_SETFD, FD_CLOEXEC) < 0 || fcntl(FMaster, F_SETFL, O_NONBLOCK) < 0)
            fail("fcntl");
        if (grantpt(FMaster) < 0)
            fail("grantpt");
        if (unlockpt(FMaster) < 0)
            fail("unlockpt");
        char name[128];
        if (ptsname_r(FMaster, name, sizeof name) != 0)
            fail("ptsname");
        FSlavePath = QString::fromLocal8Bit(name);

        // Without raw mode the line discipline would echo and turn CR into LF.
        termios tio {};
        if (tcgetattr(FMaster, &tio) < 0)
            fail("tcgetattr");
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        if (tcsetattr(FMaster, TCSANOW, &tio) < 0)
            fail("tcsetattr");

        // unreadBytes() queries this descriptor too; O_NOCTTY keeps it from becoming the
        // controlling terminal of the process.
        FHeldSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (FHeldSlave < 0)
            fail("open slave");
    } catch (...) {
        // The exception already holds its text, so close() cannot change the error it reports.
        close();
        throw;
    }
}

int PseudoTerminal::unreadBytes() const
{
    int count = 0;
    // Zero means that everything was read, but also that the pair is closed or the query failed.
    if (FHeldSlave < 0 || ioctl(FHeldSlave, TIOCINQ, &count) < 0)
        return 0;
    return count;
}

void PseudoTerminal::close()
{
    if (FHeldSlave >= 0)
        ::close(FHeldSlave);
    if (FMaster >= 0)
        ::close(FMaster);
    FHeldSlave = -1;
    FMaster = -1;
}
