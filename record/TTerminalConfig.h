#pragma once
// The controller's configuration in the byte layout of its image "config": nine packed
// sections whose bytes are exactly what the image carries. Texts are Windows-1251 bytes.

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the record's numbers are the image's little-endian bytes");

namespace ConfigLayout {

constexpr int FuelCount = 10;
constexpr int TankCount = 16;
constexpr int PumpCount = 8;
constexpr int NozzleCount = 5;

// The controller file "config" and where each record sits in it; the rest of a slot is unused.
constexpr int ImageSize = 898;
constexpr int AzsInfoOffset = 0;
constexpr int FuelsOffset = 100;
constexpr int FuelSlot = 17;
constexpr int TanksOffset = 270;
constexpr int TankSlot = 16;
constexpr int PumpsOffset = 526;
constexpr int PumpSlot = 17;
constexpr int ModemOffset = 662;
constexpr int PrinterOffset = 742;
constexpr int WwwOffset = 760;
constexpr int HostOffset = 860;
constexpr int UsersOffset = 878;

// Byte 255 in a signed 8-bit index field: no fuel, no tank.
constexpr qint8 NoIndex = -1;

} // namespace ConfigLayout

#pragma pack(push, 1)

// A text of at most N characters in N+1 bytes: the length, then the characters.
template <int N>
struct ShortString {
    static constexpr int Capacity = N;
    quint8 length;
    char chars[N];
};

struct TAzsInfoRec {
    ShortString<39> organization;
    ShortString<19> name;
    ShortString<39> address;
};

struct TFuelRec {
    quint8 active;
    quint16 code;
    ShortString<9> name;
};

struct TTankRec {
    quint8 active;
    qint8 fuel_idx;
    quint8 adapter_type;
    quint8 adapter_comport_no;
    quint8 adapter_adr;
    qint16 adapter_h0;
    qint16 hmin;
    qint16 hmax;
};

struct TPumpRec {
    quint8 active;
    quint8 adapter_type;
    quint8 adapter_comport_no;
    quint8 adapter_adr;
    qint8 P1;
    qint8 P2;
    qint8 P3;
    qint8 P4;
    qint8 P5;

    // Nozzle n = 1 to 5, the field Pn.
    qint8 Nozzle(int n) const;
    void SetNozzle(int n, qint8 tank);
};

struct TModemRec {
    quint8 active;
    quint8 port;
    ShortString<31> apn;
    ShortString<9> cusd;
    ShortString<15> admin_tel;
};

struct TPortDeviceRec {
    quint8 active;
    quint8 adr;
    quint8 port;
    qint32 baudrate;
    quint8 parity;
    quint8 stopbits;
    quint16 timeout;
};

struct TWwwRec {
    quint8 active;
    ShortString<31> server;
    quint16 port;
    ShortString<31> dir;
    quint16 sync_time;
};

struct TUsersRec {
    ShortString<9> admin_psw;
    ShortString<9> oper_psw;
};

class TTerminalConfig {
public:
    // Empties every section but azsinfo and printer; tank fuels and nozzle tanks become -1.
    void Reset();

    // At most N characters, also when the length byte says more.
    template <int N>
    static QByteArray GetShortString(const ShortString<N>& field)
    {
        return QByteArray(field.chars, qMin<int>(field.length, N));
    }
    // Stores the first N bytes of text; the field's bytes after them are left as they were.
    template <int N>
    static void SetShortString(const QByteArray& text, ShortString<N>& field)
    {
        const int count = qMin<int>(int(text.size()), N);
        std::copy(text.constData(), text.constData() + count, field.chars);
        field.length = quint8(count);
    }

    // Every byte zero until the first Reset.
    TAzsInfoRec azsinfo {};
    TFuelRec fuels[ConfigLayout::FuelCount] {};
    TTankRec tanks[ConfigLayout::TankCount] {};
    TPumpRec pumps[ConfigLayout::PumpCount] {};
    TModemRec modem {};
    TPortDeviceRec printer {};
    TWwwRec www {};
    TPortDeviceRec host {};
    TUsersRec users {};
};

#pragma pack(pop)

static_assert(sizeof(ShortString<9>) == 10);
static_assert(sizeof(TAzsInfoRec) == 100);
static_assert(offsetof(TAzsInfoRec, organization) == 0);
static_assert(offsetof(TAzsInfoRec, name) == 40);
static_assert(offsetof(TAzsInfoRec, address) == 60);

static_assert(sizeof(TFuelRec) == 13);
static_assert(offsetof(TFuelRec, active) == 0);
static_assert(offsetof(TFuelRec, code) == 1);
static_assert(offsetof(TFuelRec, name) == 3);

static_assert(sizeof(TTankRec) == 11);
static_assert(offsetof(TTankRec, active) == 0);
static_assert(offsetof(TTankRec, fuel_idx) == 1);
static_assert(offsetof(TTankRec, adapter_type) == 2);
static_assert(offsetof(TTankRec, adapter_comport_no) == 3);
static_assert(offsetof(TTankRec, adapter_adr) == 4);
static_assert(offsetof(TTankRec, adapter_h0) == 5);
static_assert(offsetof(TTankRec, hmin) == 7);
static_assert(offsetof(TTankRec, hmax) == 9);

static_assert(sizeof(TPumpRec) == 9);
static_assert(offsetof(TPumpRec, active) == 0);
static_assert(offsetof(TPumpRec, adapter_type) == 1);
static_assert(offsetof(TPumpRec, adapter_comport_no) == 2);
static_assert(offsetof(TPumpRec, adapter_adr) == 3);
static_assert(offsetof(TPumpRec, P1) == 4);
static_assert(offsetof(TPumpRec, P2) == 5);
static_assert(offsetof(TPumpRec, P3) == 6);
static_assert(offsetof(TPumpRec, P4) == 7);
static_assert(offsetof(TPumpRec, P5) == 8);

static_assert(sizeof(TModemRec) == 60);
static_assert(offsetof(TModemRec, active) == 0);
static_assert(offsetof(TModemRec, port) == 1);
static_assert(offsetof(TModemRec, apn) == 2);
static_assert(offsetof(TModemRec, cusd) == 34);
static_assert(offsetof(TModemRec, admin_tel) == 44);

static_assert(sizeof(TPortDeviceRec) == 11);
static_assert(offsetof(TPortDeviceRec, active) == 0);
static_assert(offsetof(TPortDeviceRec, adr) == 1);
static_assert(offsetof(TPortDeviceRec, port) == 2);
static_assert(offsetof(TPortDeviceRec, baudrate) == 3);
static_assert(offsetof(TPortDeviceRec, parity) == 7);
static_assert(offsetof(TPortDeviceRec, stopbits) == 8);
static_assert(offsetof(TPortDeviceRec, timeout) == 9);

static_assert(sizeof(TWwwRec) == 69);
static_assert(offsetof(TWwwRec, active) == 0);
static_assert(offsetof(TWwwRec, server) == 1);
static_assert(offsetof(TWwwRec, port) == 33);
static_assert(offsetof(TWwwRec, dir) == 35);
static_assert(offsetof(TWwwRec, sync_time) == 67);

static_assert(sizeof(TUsersRec) == 20);
static_assert(offsetof(TUsersRec, admin_psw) == 0);
static_assert(offsetof(TUsersRec, oper_psw) == 10);

static_assert(offsetof(TTerminalConfig, azsinfo) == 0);
static_assert(offsetof(TTerminalConfig, fuels) == 100);
static_assert(offsetof(TTerminalConfig, tanks) == 230);
static_assert(offsetof(TTerminalConfig, pumps) == 406);
static_assert(offsetof(TTerminalConfig, modem) == 478);
static_assert(offsetof(TTerminalConfig, printer) == 538);
static_assert(offsetof(TTerminalConfig, www) == 549);
static_assert(offsetof(TTerminalConfig, host) == 618);
static_assert(offsetof(TTerminalConfig, users) == 629);
static_assert(sizeof(TTerminalConfig) == 649);

// Every record fits its slot, and the slots tile the image up to its end.
namespace ConfigLayout {
static_assert(AzsInfoOffset + int(sizeof(TAzsInfoRec)) <= FuelsOffset);
static_assert(int(sizeof(TFuelRec)) <= FuelSlot && FuelsOffset + FuelCount * FuelSlot == TanksOffset);
static_assert(int(sizeof(TTankRec)) <= TankSlot && TanksOffset + TankCount * TankSlot == PumpsOffset);
static_assert(int(sizeof(TPumpRec)) <= PumpSlot && PumpsOffset + PumpCount * PumpSlot == ModemOffset);
static_assert(ModemOffset + int(sizeof(TModemRec)) <= PrinterOffset);
static_assert(PrinterOffset + int(sizeof(TPortDeviceRec)) <= WwwOffset);
static_assert(WwwOffset + int(sizeof(TWwwRec)) <= HostOffset);
static_assert(HostOffset + int(sizeof(TPortDeviceRec)) <= UsersOffset);
static_assert(UsersOffset + int(sizeof(TUsersRec)) == ImageSize);
} // namespace ConfigLayout
