/*
 * Keeps linetypes as lists of dash lengths and loads them from text libraries into a drawing.
 * zkdbLoadLineTypeFile gets the text from readLibrary, has parseLine turn its lines into
 * ParsedLinetype values, and adds the wanted ones to a table held in the named objects dictionary.
 * The lookup by name and the dash map reach the same table through zkdbLinetypeTableId, but
 * without creating it. The parser, the setter and both readers pass dashes through validDashes
 * before a record takes them.
 */
#include "zk/db/linetype.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {
// One factory template serves both classes defined below, each passing its own instance to
// ZK_RX_DEFINE_MEMBERS.
template <class T> ZkRxObject* createObject() {
    return new T;
}

// The dictionary key the table is stored under. With another key, tables already saved in drawings
// would no longer be found.
const char* const kTableKey = "ZKAD_LINETYPES";

// The host's own linetype library. Lengths are in drawing units at linetype scale 1.
const char* const kDefaultLibrary = "# Linetypes that come with the host.\n"
                                    "CONTINUOUS; Solid line;\n"
                                    "HIDDEN; Hidden  - - - - -; 0.25, -0.125\n"
                                    "HIDDEN2; Hidden (half)  - - - -; 0.125, -0.0625\n"
                                    "DASHED; Dashed  __ __ __; 0.5, -0.25\n"
                                    "CENTER; Centre  ____ _ ____; 1.25, -0.25, 0.25, -0.25\n"
                                    "DOT; Dotted  . . . .; 0, -0.25\n";

// An empty list passes, as that is how a continuous linetype is held. The finite test matters for
// text too, because strtod accepts words such as "inf" and "nan".
bool validDashes(const std::vector<double>& dashes) {
    if (dashes.size() > ZkDbLinetypeTableRecord::kMaxDashes) return false;
    for (double d : dashes)
        if (!std::isfinite(d)) return false;
    return true;
}

// The carriage return is cut as well, because readLibrary opens files in binary and CRLF lines
// keep theirs.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// One linetype as read from text, held outside the drawing until the whole library has parsed.
struct ParsedLinetype {
    std::string name;
    std::string comments;
    std::vector<double> dashes;
};

// Reads one line of a linetype file; false for a line that is not a linetype.
bool parseLine(const std::string& line, ParsedLinetype& out) {
    // The first two semicolons split the line: "DASHED; Dashed  __ __ __; 0.5, -0.25" gives the
    // name, the comment and the dashes {0.5, -0.25}. The second is required even when no dashes
    // follow. A third would land in the dash part and fail there as a number.
    const size_t a = line.find(';');
    if (a == std::string::npos) return false;
    const size_t b = line.find(';', a + 1);
    if (b == std::string::npos) return false;
    out.name = trim(line.substr(0, a));
    out.comments = trim(line.substr(a + 1, b - a - 1));
    out.dashes.clear();
    // No linetype may start with an asterisk, which keeps "*" free to mean all of them in
    // zkdbLoadLineTypeFile.
    if (out.name.empty() || out.name[0] == '*') return false;
    std::stringstream rest(line.substr(b + 1));
    std::string field;
    while (std::getline(rest, field, ',')) {
        field = trim(field);
        // A gap between commas, as in "0.5,,-0.25", refuses the line.
        if (field.empty()) {
            if (rest.eof() && out.dashes.empty()) break; // no dashes at all: continuous
            return false;
        }
        char* end = nullptr;
        const double d = std::strtod(field.c_str(), &end);
        // strtod stops at the first character it cannot use, so "0.5x" leaves end on the x and is
        // refused. The field is not empty here, so one with no number in it is caught the same
        // way.
        if (!end || *end != '\0') return false;
        out.dashes.push_back(d);
        // Checked after each dash, so an overlong list is dropped at the first one past the bound.
        if (!validDashes(out.dashes)) return false;
    }
    return true;
}

// The default file name, in any letter case, yields the built-in text without opening a file. es
// is set only when the answer is false.
bool readLibrary(const std::string& fileName, std::string& text, Zkad::ErrorStatus& es) {
    if (zkdbEqualsIgnoreCase(fileName, kZkDefaultLinetypeFile)) {
        text = kDefaultLibrary;
        return true;
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        es = Zkad::eFileNotFound;
        return false;
    }
    // Read at most one byte past the bound, so that a larger file is recognised unread.
    std::string data(kZkMaxLinetypeFileSize + 1, '\0');
    in.read(&data[0], static_cast<std::streamsize>(data.size()));
    // A file shorter than the buffer leaves the stream in a failed state, so the byte count is
    // used and not that state.
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > kZkMaxLinetypeFileSize) {
        es = Zkad::eInvalidInput;
        return false;
    }
    data.resize(got);
    text = std::move(data);
    return true;
}
} // namespace

const char* const kZkDefaultLinetypeFile = "zk.lin";

ZK_RX_DEFINE_MEMBERS(ZkDbLinetypeTableRecord, ZkDbSymbolTableRecord,
                     createObject<ZkDbLinetypeTableRecord>)
ZK_RX_DEFINE_MEMBERS(ZkDbLinetypeTable, ZkDbSymbolTable, createObject<ZkDbLinetypeTable>)

Zkad::ErrorStatus ZkDbLinetypeTableRecord::setComments(const std::string& text) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    comments_ = text;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLinetypeTableRecord::setDashes(const std::vector<double>& dashes) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!validDashes(dashes)) return Zkad::eInvalidInput;
    dashes_ = dashes;
    recordModified();
    return Zkad::eOk;
}

// Dashes and gaps both count by size: 1.25, -0.25, 0.25, -0.25 gives 2. A continuous linetype
// gives 0, so check before dividing by it.
double ZkDbLinetypeTableRecord::patternLength() const {
    double total = 0.0;
    for (double d : dashes_)
        total += std::fabs(d);
    return total;
}

Zkad::ErrorStatus ZkDbLinetypeTableRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(comments_);
    // The count goes ahead of the dashes because dwgInFields needs it to know how many doubles to
    // read.
    filer->writeUInt32(static_cast<uint32_t>(dashes_.size()));
    for (double d : dashes_)
        filer->writeDouble(d);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbLinetypeTableRecord::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::string comments;
    uint32_t count = 0;
    filer->readString(&comments);
    filer->readUInt32(&count);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (count > kMaxDashes) return Zkad::eFilerError; // bounded before it sizes anything
    std::vector<double> dashes(count);
    for (double& d : dashes)
        filer->readDouble(&d);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!validDashes(dashes)) return Zkad::eFilerError;
    comments_ = std::move(comments);
    dashes_ = std::move(dashes);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLinetypeTableRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbLinetypeTableRecord");
    filer->writeString(3, comments_);
    for (double d : dashes_)
        filer->writeDouble(49, d);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbLinetypeTableRecord::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbLinetypeTableRecord")) return Zkad::eWrongSubclassMarker;
    std::string comments = comments_;
    // Starts empty, unlike the comments, because each 49 group appends; starting from the old
    // dashes would add the new ones after them. A record without 49 groups becomes continuous.
    std::vector<double> dashes;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 3:
            comments = item.text;
            return Zkad::eOk;
        case 49:
            if (dashes.size() >= kMaxDashes) return Zkad::eInvalidInput;
            dashes.push_back(item.real);
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    if (!validDashes(dashes)) return Zkad::eInvalidInput;
    comments_ = std::move(comments);
    dashes_ = std::move(dashes);
    return Zkad::eOk;
}

// Finds the table's id, making the table if asked to. id is written only when the answer is eOk.
Zkad::ErrorStatus zkdbLinetypeTableId(ZkDbDatabase* db, ZkDbObjectId& id, bool create) {
    if (!db) return Zkad::eNoDatabase;
    ZkDbObjectPointer<ZkDbDictionary> dict(db->namedObjectsDictionaryId(), ZkDb::kForRead);
    if (!dict) return dict.openStatus();
    ZkDbObjectId found;
    if (dict->getAt(kTableKey, found) == Zkad::eOk) {
        id = found;
        return Zkad::eOk;
    }
    if (!create) return Zkad::eKeyNotFound;
    // The dictionary is raised to write only when a table must be added, so a plain lookup needs
    // read access alone.
    Zkad::ErrorStatus es = dict->upgradeOpen();
    if (es != Zkad::eOk) return es;
    auto* table = new ZkDbLinetypeTable;
    es = dict->setAt(kTableKey, table, found);
    // Until setAt succeeds the new table belongs to this function and has to be deleted here;
    // afterwards it is only closed.
    if (es != Zkad::eOk) {
        delete table;
        return es;
    }
    table->close();
    id = found;
    return Zkad::eOk;
}

Zkad::ErrorStatus zkdbLinetypeIdByName(ZkDbDatabase* db, const std::string& name,
                                       ZkDbObjectId& id) {
    ZkDbObjectId tableId;
    // Passing false keeps a lookup from changing the drawing; one without a table answers
    // eKeyNotFound.
    Zkad::ErrorStatus es = zkdbLinetypeTableId(db, tableId, false);
    if (es != Zkad::eOk) return es;
    ZkDbObjectPointer<ZkDbLinetypeTable> table(tableId, ZkDb::kForRead);
    if (!table) return table.openStatus();
    return table->getAt(name, id);
}

// Reports no errors: a table that is missing or will not open gives an empty result, and a record
// that will not open is left out.
ZkGiLinetypeDashes zkdbLinetypeDashes(ZkDbDatabase* db) {
    ZkGiLinetypeDashes out;
    ZkDbObjectId tableId;
    if (zkdbLinetypeTableId(db, tableId, false) != Zkad::eOk) return out;
    ZkDbObjectPointer<ZkDbLinetypeTable> table(tableId, ZkDb::kForRead);
    if (!table) return out;
    for (const ZkDbObjectId& id : table->recordIds()) {
        ZkDbObjectPointer<ZkDbLinetypeTableRecord> record(id, ZkDb::kForRead);
        if (!record) continue;
        out.emplace(record->getName(), record->dashes());
    }
    return out;
}

Zkad::ErrorStatus zkdbLoadLineTypeFile(const std::string& name, const std::string& fileName,
                                       ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eNoDatabase;
    if (name.empty()) return Zkad::eInvalidInput;
    std::string text;
    Zkad::ErrorStatus es = Zkad::eOk;
    if (!readLibrary(fileName, text, es)) return es;

    // Read the whole file first, so that a bad line loads nothing.
    std::vector<ParsedLinetype> wanted;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        ParsedLinetype lt;
        if (!parseLine(t, lt)) return Zkad::eInvalidInput;
        // Lines that are not wanted have been parsed too, so a bad one anywhere fails the call,
        // even for a single name.
        if (name == "*" || zkdbEqualsIgnoreCase(name, lt.name)) wanted.push_back(std::move(lt));
    }
    // Tested before the table is asked for, so that an unknown name does not leave a new, empty
    // table in the drawing.
    if (wanted.empty()) return Zkad::eKeyNotFound;

    ZkDbObjectId tableId;
    es = zkdbLinetypeTableId(db, tableId, true);
    if (es != Zkad::eOk) return es;
    ZkDbObjectPointer<ZkDbLinetypeTable> table(tableId, ZkDb::kForWrite);
    if (!table) return table.openStatus();
    for (const ParsedLinetype& lt : wanted) {
        // A linetype already in the table keeps its definition, so loading again does not update
        // it. If the library repeats a name, the first entry wins.
        if (table->has(lt.name)) continue;
        auto* record = new ZkDbLinetypeTableRecord;
        record->setName(lt.name);
        record->setComments(lt.comments);
        record->setDashes(lt.dashes);
        ZkDbObjectId made;
        es = table->add(made, record);
        // A record that add refused is still owned here, so it is deleted; an added one is only
        // closed.
        if (es != Zkad::eOk) {
            delete record;
            return es;
        }
        record->close();
    }
    return Zkad::eOk;
}
