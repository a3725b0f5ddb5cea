#pragma once
// The program numbers ports COM1, COM2, ...; this maps a number to the device the OS knows.

#include <QString>

// Windows: \\.\COMn. POSIX: COM1-32 are /dev/ttyS0-31, COM33-64 /dev/ttyUSB0-31,
// COM65-96 /dev/ttyACM0-31; any other number has no device (empty text).
QString defaultDevicePath(int comPort);

// The reverse of defaultDevicePath for a POSIX device path; 0 when it has no number.
int defaultComNumber(const QString& devicePath);
