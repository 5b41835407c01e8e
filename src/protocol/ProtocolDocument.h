#pragma once

#include "base/IniFile.h"
#include "model/PatFile.h"
#include "protocol/DatFile.h"
#include "protocol/ProtocolHeader.h"
#include "protocol/ProtocolTables.h"

#include <QDateTime>
#include <QStringList>

namespace elvor {

// One open protocol: the ".dat" file and the configuration description (".pat") of the same
// base name. Everything the protocol window and the commands show is built from here, and every
// edit goes into `dat` and is saved at once (atomically), so a reload shows what the file holds.
class ProtocolDocument {
public:
    struct Notice {
        bool warning = false;
        QString text;
    };

    // Opens the pair by the name of either file. Throws InputError: the ".dat" file is missing
    // or damaged, or the ".pat" file cannot be read.
    static ProtocolDocument open(const QString &path);

    QString datPath() const { return dat.path(); }
    QString patPath;
    DatFile dat;
    PatFile pat;
    IniFile patIni;
    // What the user is told while opening (creation stamps differ, liquid table differs).
    QList<Notice> notices;

    int circuitCount() const { return pat.circuitCount; }
    // The circuit's measurement type (0..6), -1 for a circuit the configuration lacks.
    int measurement(int circuit) const;
    TableDefinition definition(int circuit) const;
    QList<TableId> visible(int circuit) const;
    QList<ProtocolTable> tables(int circuit, CheckMode mode) const;
    ProtocolTable table(int circuit, TableId id, CheckMode mode) const;
    OutputsTable outputs(CheckMode mode) const;
    // The output ranges of the configuration (Aplikace-O).
    QList<OutputRange> outputRanges() const;
    bool outputsFourTo20() const;
    HeaderGrid header() const;
    GlobalTolerances tolerances() const { return GlobalTolerances::read(dat); }

    // Stamps DAT/Mereni and writes the file atomically. Throws InputError.
    void save(const QDateTime &now = QDateTime::currentDateTime());
    // Reads the ".dat" file again (the configuration stays). Throws InputError.
    void reload();
};

} // namespace elvor
