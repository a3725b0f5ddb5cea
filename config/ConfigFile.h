#pragma once
// The ".cfg" file: the record and the tables of its active tanks as XML, texts kept as
// Windows-1251 bytes. Loading accepts the older layout (gprs, http, admin) and a file in
// UTF-8 (ConfigFileEncoding).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace pugi {
class xml_document;
}
class TankTables;
class TTerminalConfig;

namespace ConfigFile {

// A full station's file is under 100 KB; a larger file than this is refused unread.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
// Lines of a load's report; those past it are counted in a last line "и ещё N".
constexpr qsizetype MaxListedProblems = 100;

// Operator password of older-layout files, which carry none, unless the settings say otherwise.
inline const QByteArray DefaultLegacyOperPsw = QByteArrayLiteral("370524");

// The document of a record and its tables; an active tank whose table is not Loaded is
// written without one.
QByteArray toXml(const TTerminalConfig& config, const TankTables& tables);

// toXml into the file, replaced whole through a temporary beside it (SafeFile::replace); a
// failed write leaves the file as it was.
void WriteToFile(const QString& fileName, const TTerminalConfig& config, const TankTables& tables);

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
class ConfigDocument {
public:
    // Raises Failure naming the file when it cannot be read, is larger than MaxFileBytes or
    // declares an encoding it cannot be read in, the line and column when it is not
    // well-formed XML, and "не файл конфигурации" when its top element holds none of the
    // configuration's sections (of either layout).
    static ConfigDocument fromFile(const QString& fileName);
    // The same for bytes already in memory; sourceName names them in the failure.
    static ConfigDocument fromBytes(const QByteArray& bytes, const QString& sourceName);

    ConfigDocument(ConfigDocument&&) noexcept;
    ConfigDocument& operator=(ConfigDocument&&) noexcept;
    ~ConfigDocument();

    // Resets the record and the tables and fills them from the document; never fails.
    // azsinfo and printer keep their values where the document has no such element.
    // Numbers keep the low-order bits of their field and texts are cut to their field, as
    // files rely on; the result names, one Russian line each, every value that did not fit,
    // was no integer, was cut or held a character Windows-1251 lacks, and every level up to a
    // tank's hmax that its table leaves without a point; past MaxListedProblems lines, the
    // rest are counted in a last line. Empty when everything fits.
    // misfits, when given, gets the grid values among them, for the editor to mark.
    QStringList Apply(TTerminalConfig& config, TankTables& tables, const QByteArray& legacyOperPsw,
                      QList<ConfigMisfit>* misfits = nullptr) const;

private:
    ConfigDocument();
    void checkIsConfiguration(const QString& sourceName) const;
    std::unique_ptr<pugi::xml_document> FDocument;
    // Texts are UTF-8 and turned into Windows-1251 as they are read.
    bool FUtf8 = false;
};
