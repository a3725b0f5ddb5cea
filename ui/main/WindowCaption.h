#pragma once
// The main window's title: where the editor's data came from (a file's name, the port, a
// version of the archive) and the station they describe, with "*" while the session holds
// edits neither written to the controller nor saved ("station.cfg — АЗС №7 *"). It only
// observes the session, which knows whether it was edited.

#include <QString>

class QWidget;
class StationSession;

class WindowCaption {
public:
    // The title before any data came from a file or a port; message boxes carry it too.
    static QString programTitle();

    // Both must outlive the caption.
    WindowCaption(QWidget& window, const StationSession& session);

    // The editor now holds exactly what source holds.
    void taken(const QString& source);
    const QString& source() const { return FSource; }

private:
    void show();

    QWidget& FWindow;
    const StationSession& FSession;
    QString FSource;
};
