#pragma once
// The main window's title: where the editor's data came from (a file's name, the port, a
// version of the archive) and the station they describe, with "*" while the editor holds
// edits neither written to the controller nor saved ("station.cfg — АЗС №7 *").

#include <QString>

class QWidget;
class TTerminalConfig;

class WindowCaption {
public:
    // The title before any data came from a file or a port; message boxes carry it too.
    static QString programTitle();

    // The record gives the station's name; both must outlive the caption.
    WindowCaption(QWidget& window, const TTerminalConfig& record);

    bool unsaved() const { return FUnsaved; }
    void setUnsaved(bool unsaved);
    // The editor now holds exactly what source holds.
    void taken(const QString& source);
    const QString& source() const { return FSource; }

private:
    void show();

    QWidget& FWindow;
    const TTerminalConfig& FRecord;
    QString FSource;
    bool FUnsaved = false;
};
