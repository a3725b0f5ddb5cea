#pragma once
// The simulator's demo station as the program holds it after a full read: the record, and
// the tables of its active tanks Loaded.

#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/StationSeed.h"

struct DemoStation {
    TTerminalConfig config;
    TankTables tables;

    DemoStation()
    {
        const QByteArray image = StationSeed::configImage();
        ConfigImage::toConfig(image, config);
        const QByteArray tableBytes = StationSeed::tankTables(image);
        for (int i = 0; i < TankTables::Count; ++i) {
            if (config.tanks[i].active == 0)
                continue;
            tables[i].setBytes(tableBytes.mid(TankTable::Bytes * i, TankTable::Bytes));
            tables[i].Loaded = true;
        }
    }
};
