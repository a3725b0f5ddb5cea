// The ".cfg" loader on arbitrary bytes; whatever it loads must save, load and save again to
// the same document.
#include "base/Failure.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray savedAfterLoading(const QByteArray& bytes, TTerminalConfig& config, TankTables& tables)
{
    ConfigDocument::fromBytes(bytes, QStringLiteral("fuzz.cfg"))
        .Apply(config, tables, ConfigFile::DefaultLegacyOperPsw);
    // Saving reads unloaded tables from the controller; there is none here.
    for (int i = 0; i < TankTables::Count; ++i)
        tables[i].Loaded = true;
    return ConfigFile::toXml(config, tables);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TTerminalConfig config;
    TankTables tables;
    QByteArray first;
    try {
        first = savedAfterLoading(input, config, tables);
    } catch (const Failure&) {
        return 0;
    }
    TTerminalConfig again;
    TankTables againTables;
    const QByteArray second = savedAfterLoading(first, again, againTables);
    if (second != first)
        std::abort();
    return 0;
}
