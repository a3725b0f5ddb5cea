/*
 * Ties nozzle numbers 1 to 5 to the five separate pump fields and empties a configuration, using
 * the same nozzle setter to mark every nozzle as having no tank.
 */
#include "record/TTerminalConfig.h"

#include <cstring>

qint8 TPumpRec::Nozzle(int n) const
{
    switch (n) {
    case 1:
        return P1;
    case 2:
        return P2;
    case 3:
        return P3;
    case 4:
        return P4;
    case 5:
        return P5;
    }
    // Where Qt asserts are compiled out, a bad number reads as "no tank".
    Q_ASSERT_X(false, "TPumpRec::Nozzle", "nozzle number out of 1..5");
    return ConfigLayout::NoIndex;
}

void TPumpRec::SetNozzle(int n, qint8 tank)
{
    switch (n) {
    case 1:
        P1 = tank;
        break;
    case 2:
        P2 = tank;
        break;
    case 3:
        P3 = tank;
        break;
    case 4:
        P4 = tank;
        break;
    case 5:
        P5 = tank;
        break;
    default:
        // Where asserts are compiled out, a bad number changes nothing.
        Q_ASSERT_X(false, "TPumpRec::SetNozzle", "nozzle number out of 1..5");
    }
}

void TTerminalConfig::Reset()
{
    // A zero length byte makes each text empty, so clearing raw bytes is enough for the string
    // fields.
    std::memset(fuels, 0, sizeof fuels);
    std::memset(tanks, 0, sizeof tanks);
    std::memset(pumps, 0, sizeof pumps);
    std::memset(&modem, 0, sizeof modem);
    std::memset(&www, 0, sizeof www);
    std::memset(&host, 0, sizeof host);
    std::memset(&users, 0, sizeof users);
    // Has to follow the clearing above: zero is an index, not the NoIndex mark.
    for (TTankRec& tank : tanks)
        tank.fuel_idx = ConfigLayout::NoIndex;
    for (TPumpRec& pump : pumps)
        for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
            pump.SetNozzle(n, ConfigLayout::NoIndex);
}
