/*
 * Copies the configuration's records to and from one flat byte image. Both directions walk the
 * same list of offsets in forEachRecord, so they agree on where each record lies. The copies are
 * raw memory, so a record's layout in memory is also its layout in the image.
 */
#include "record/ConfigImage.h"

#include <cstring>

using namespace ConfigLayout;

namespace {

// Visits every record with its image offset, in image order; Config may be const.
template <typename Config, typename Visit>
void forEachRecord(Config& config, Visit visit)
{
    visit(AzsInfoOffset, &config.azsinfo, sizeof config.azsinfo);
    // The step is the slot's size in the image, which is set apart from the record's own size.
    for (int i = 0; i < FuelCount; ++i)
        visit(FuelsOffset + FuelSlot * i, &config.fuels[i], sizeof config.fuels[i]);
    for (int i = 0; i < TankCount; ++i)
        visit(TanksOffset + TankSlot * i, &config.tanks[i], sizeof config.tanks[i]);
    for (int i = 0; i < PumpCount; ++i)
        visit(PumpsOffset + PumpSlot * i, &config.pumps[i], sizeof config.pumps[i]);
    visit(ModemOffset, &config.modem, sizeof config.modem);
    visit(PrinterOffset, &config.printer, sizeof config.printer);
    visit(WwwOffset, &config.www, sizeof config.www);
    visit(HostOffset, &config.host, sizeof config.host);
    visit(UsersOffset, &config.users, sizeof config.users);
}

} // namespace

namespace ConfigImage {

QByteArray fromConfig(const TTerminalConfig& config)
{
    QByteArray image(ImageSize, '\0');
    forEachRecord(config, [&image](int offset, const void* record, int size) {
        std::memcpy(image.data() + offset, record, size_t(size));
    });
    return image;
}

void toConfig(const QByteArray& image, TTerminalConfig& config)
{
    const int available = int(qMin<qsizetype>(image.size(), ImageSize));
    forEachRecord(config, [&image, available](int offset, void* record, int size) {
        // With 100 bytes available, a 40-byte record at offset 80 gets its first 20 bytes; one at
        // 120 gives -20, bounded to 0, and is left alone.
        const int count = qBound(0, available - offset, size);
        if (count > 0)
            std::memcpy(record, image.constData() + offset, size_t(count));
    });
}

} // namespace ConfigImage
