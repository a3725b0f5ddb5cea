#pragma once
// The program's settings file, an INI text that the engineer may edit by hand; where it lies
// is SettingsLocation's business. Reading never fails; writing rewrites only the "port" line
// or the section "recent" and keeps every other byte.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SettingsFile {
public:
    static constexpr int DefaultPort = 1;
    // The files the window offers under "Недавние файлы".
    static constexpr int RecentFileCount = 8;
    // A larger file is not read: it is not one the program or an engineer wrote.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // The program's path with ".ini" in place of its extension.
    static QString pathForProgram(const QString& programPath);

    // Reads the file now; a missing file reads as empty, and so does one that is unreadable,
    // not a regular file or larger than MaxBytes, which problem() then names.
    explicit SettingsFile(QString path);

    // Why the file was not read and the defaults apply, for the user; empty when it was read
    // or does not exist.
    QString problem() const { return FProblem; }

    // "port" of section "conn"; DefaultPort when missing or not a whole number.
    int port() const;
    // "port" of section "conn" names the demo controller. A program that knows no demo
    // controller reads the value as no number, so as DefaultPort.
    bool isDemoPort() const;
    // "port" of section "conn" when it is a network address ("tcp://host:7000"); else empty.
    QString portAddress() const;
    // "legacy_oper_psw" of section "conn", as its bytes; ConfigFile::DefaultLegacyOperPsw when missing.
    QByteArray legacyOperPassword() const;
    // Any key of any section as its bytes; nullopt when missing. For the settings of other
    // parts of the program ("[archive]").
    std::optional<QByteArray> entry(const QByteArray& section, const QByteArray& key) const;
    // Section "ports": "COM<n>" keys mapped to device paths; only meaningful on POSIX systems.
    QMap<int, QString> devicePaths() const;

    // Sets "port" in section "conn" on disk, adding the key or the section when missing, and
    // the file's folder when missing; the file is replaced whole or left as it was. Raises
    // Failure when the file cannot be read back or written.
    void writePort(int port);
    void writeDemoPort();
    void writePortAddress(const QString& address);

    // Section "recent", keys "file1" to "file8": the files last loaded or saved, newest first.
    QStringList recentFiles() const;
    // Raises Failure as writePort does.
    void writeRecentFiles(const QStringList& files);

private:
    void writePortValue(const QByteArray& value);
    // The file on disk as edit makes it, replaced whole.
    void write(const std::function<QByteArray(const QByteArray& text)>& edit);

    QString FPath;
    QByteArray FText;
    QString FProblem;
};
