#pragma once
// The files of a believable station, used when the simulator's state folder has none yet.

#include <QByteArray>

namespace StationSeed {

// The 898-byte "config" image: four fuels, four tanks with gauges, four dispensers,
// modem, printer, web and host on; a few unused slot bytes deliberately non-zero.
QByteArray configImage();

// "tanks.tbl" for the tanks active in configImage: horizontal cylinders whose diameter is
// the tank's hmax; every active table strictly rising, inactive tables all zero.
QByteArray tankTables(const QByteArray& configImage);

} // namespace StationSeed
