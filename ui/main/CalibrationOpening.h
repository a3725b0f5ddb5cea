#pragma once
// Opens a tank's calibration table from the tank grid: reads it from the controller first
// when it is not yet, offers an empty table to enter by hand when it cannot be read, and
// tells when the engineer changed the table.

#include <QObject>

class BusyBracket;
class Prompts;
class StationSession;

class CalibrationOpening : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this object.
    CalibrationOpening(StationSession& session, Prompts& prompts, BusyBracket& busy, QObject* parent = nullptr);

    // hmax is the tank's level limit as the grid shows it now. Nothing happens while a
    // transfer runs: no exchange may start while another runs on the line.
    void open(int tankIndex, int hmax);

signals:
    void tableChanged();

private:
    StationSession& FSession;
    Prompts& FPrompts;
    BusyBracket& FBusy;
};
