#pragma once
// The ".cfg" file: the record and the tables of its active tanks as XML, texts kept as
// Windows-1251 bytes. Loading accepts the older layout (gprs, http, admin).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace pugi {
class xml_document;
}
class TTankTables;
class TTerminal;
class TTerminalConfig;

namespace ConfigFile {

// Operator password of older-layout files, which carry none, unless the settings say otherwise.
inline const QByteArray DefaultLegacyOperPsw = QByteArrayLiteral("370524");

// The document of a record and its tables; an active tank whose table is not Loaded is
// written without one.
QByteArray toXml(const TTerminalConfig& config, const TTankTables& tables);

// Reads the tables of active tanks not yet Loaded from the controller, then replaces the
// file whole (SafeFile::replace). A table that cannot be read fails the save with
// "Р#<number>: <failure>" and no file is written; a failed write leaves the file as it was.
void SaveToFile(const QString& fileName, const TTerminalConfig& config, TTankTables& tables, TTerminal& terminal);
// toXml into the file, through a temporary beside it; a failed write leaves the file as it was.
void WriteToFile(const QString& fileName, const TTerminalConfig& config, const TTankTables& tables);

} // namespace ConfigFile

// A value of a file that did not fit its field, by where the editor's grids show it.
struct ConfigMisfit {
    // The page caption (ConfigTitles); the grid row, by index; the record field's name
    // ("hmax", "adapter_adr", "P3").
    QString page;
    int item = -1;
    QString key;
    // As Apply reports it.
    QString text;
};

// A ".cfg" document read and checked in full, before anything is changed.
class TConfigDocument {
public:
    // Raises Failure naming the file when it cannot be read, the line and column when it is
    // not well-formed XML, and "не файл конфигурации" when its top element holds none of the
    // configuration's sections (of either layout).
    static TConfigDocument fromFile(const QString& fileName);
    // The same for bytes already in memory; sourceName names them in the failure.
    static TConfigDocument fromBytes(const QByteArray& bytes, const QString& sourceName);

    TConfigDocument(TConfigDocument&&) noexcept;
    TConfigDocument& operator=(TConfigDocument&&) noexcept;
    ~TConfigDocument();

    // Resets the record and the tables and fills them from the document; never fails.
    // azsinfo and printer keep their values where the document has no such element.
    // Numbers keep the low-order bits of their field and texts are cut to their field, as
    // files rely on; the result names, one Russian line each, every value that did not fit,
    // was no integer or was cut, and every level up to a tank's hmax that its table leaves
    // without a point. Empty when everything fits.
    // misfits, when given, gets the grid values among them, for the editor to mark.
    QStringList Apply(TTerminalConfig& config, TTankTables& tables, const QByteArray& legacyOperPsw,
                      QList<ConfigMisfit>* misfits = nullptr) const;

private:
    TConfigDocument();
    void checkIsConfiguration(const QString& sourceName) const;
    std::unique_ptr<pugi::xml_document> FDocument;
};
