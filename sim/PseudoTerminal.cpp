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
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        fail("posix_openpt");
    try {
        if (fcntl(m_master, F_SETFD, FD_CLOEXEC) < 0 || fcntl(m_master, F_SETFL, O_NONBLOCK) < 0)
            fail("fcntl");
        if (grantpt(m_master) < 0)
            fail("grantpt");
        if (unlockpt(m_master) < 0)
            fail("unlockpt");
        char name[128];
        if (ptsname_r(m_master, name, sizeof name) != 0)
            fail("ptsname");
        m_slavePath = QString::fromLocal8Bit(name);

        // Without raw mode the line discipline would echo and turn CR into LF.
        termios tio {};
        if (tcgetattr(m_master, &tio) < 0)
            fail("tcgetattr");
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        if (tcsetattr(m_master, TCSANOW, &tio) < 0)
            fail("tcsetattr");

        m_heldSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_heldSlave < 0)
            fail("open slave");
    } catch (...) {
        close();
        throw;
    }
}

int PseudoTerminal::unreadBytes() const
{
    int count = 0;
    if (m_heldSlave < 0 || ioctl(m_heldSlave, TIOCINQ, &count) < 0)
        return 0;
    return count;
}

void PseudoTerminal::close()
{
    if (m_heldSlave >= 0)
        ::close(m_heldSlave);
    if (m_master >= 0)
        ::close(m_master);
    m_heldSlave = -1;
    m_master = -1;
}
